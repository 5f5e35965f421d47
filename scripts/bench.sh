#!/usr/bin/env bash
# How fast vestran is on what a school repeats, measured so that it holds on a shared
# machine:
#  1. Google Benchmark: the export and the import over input size (with the order they fit)
#     and the time of each table builder and of the write-back, by name.
#  2. vestran-cli against libxml2's own parse (xmllint --noout), run by run: after a
#     warm-up, pairs of runs (xmllint, vestran, xmllint, vestran, …) compare CPU time (user
#     + system) and peak memory; the median of the pairs' ratios is the figure. Three shapes
#     of generated school (many subjects, rooms and groups; two time frames with few of
#     them shared by many sessions, long accented names; or sessions of 1 to 5 hours a week,
#     3 on average, every hour placed, as a school's timetable weighs) at two sizes, to show
#     the growth per doubling. The secretary's sequence is measured beside the first
#     export: an export into a folder that holds the last tables, the same ones and ones of
#     the document before a change (a session's hours), and an import that replaces the
#     result of the one before. Targets: the first export at most 1.0 times xmllint's CPU
#     time on the document, an export over the last tables at most 1.2, every export's
#     memory at most 0.45 times xmllint's; the import at most 0.65 times xmllint's CPU time
#     on the result and 0.25 times its memory; each repeated job's CPU time at most 1.08
#     times per doubling of the school, beyond the double (the two sizes paired run by run
#     too). Then the timetable of each result as the view builds it (`vestran-cli horario`):
#     at most a second of CPU at 60,000 sessions, and as linear as the jobs.
# Exits 1 when a figure misses its target. Options: --solo-proporciones skips step 1;
# --pares N (at least 5) and --sesiones N (the larger size; the smaller is half) change the
# measure; what follows -- goes to the benchmark program (--benchmark_filter=…).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VESTRAN_BUILD_DIR:-$root/build}
pairs=7
sessions=120000
googleBenchmark=1
benchArgs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --solo-proporciones) googleBenchmark=0 ;;
    --pares) pairs=$2; shift ;;
    --sesiones) sessions=$2; shift ;;
    --) shift; benchArgs=("$@"); break ;;
    *) echo "Opción desconocida: $1" >&2; exit 2 ;;
  esac
  shift
done
if [ "$pairs" -lt 5 ]; then echo "Hacen falta al menos 5 pares." >&2; exit 2; fi

"$root/scripts/ensure-deps.sh" libbenchmark-dev libxml2-utils
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTRAN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" \
  --target vestran_bench --target vestran-cli --target vestran-generar-centro \
  --target vestran-medir-proceso >/dev/null

if [ "$googleBenchmark" = 1 ]; then
  "$build/bench/vestran_bench" "${benchArgs[@]}"
fi

cli="$build/src/cli/vestran-cli"
generator="$build/tools/vestran-generar-centro"
meter="$build/bench/vestran-medir-proceso"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: "cpu-seconds wall-seconds peak-KB", the CPU time to the microsecond.
run() {
  "$meter" -e "$work/err" "$@" || {
    echo "Falló: $*" >&2
    cat "$work/err" >&2
    exit 1
  }
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Pairs `reference` and `job`, `count` times (--pares unless given), after a warm-up of
# each; `prepare` runs before every run of either. All three are command lines, their
# words quoted as the shell reads them (q quotes one). Prints "cpu-ratio memory-ratio
# job-cpu reference-cpu job-wall reference-wall", medians over the pairs, then the lowest
# and highest CPU ratio of a pair.
q() { printf '%q' "$1"; }
paired() {
  local prepare=$1 reference=$2 job=$3 count=${4:-$pairs}
  eval "$prepare"; eval "run $job" >/dev/null; eval "$prepare"; eval "run $reference" >/dev/null
  : >"$work/pairs"
  for _ in $(seq "$count"); do
    eval "$prepare"
    read -r rc rw rm < <(eval "run $reference")
    eval "$prepare"
    read -r jc jw jm < <(eval "run $job")
    echo "$rc $rw $rm $jc $jw $jm" >>"$work/pairs"
  done
  local cpu mem jobCpu refCpu jobWall refWall
  cpu=$(awk '{print $4 / $1}' "$work/pairs" | median)
  mem=$(awk '{print $6 / $3}' "$work/pairs" | median)
  jobCpu=$(awk '{print $4}' "$work/pairs" | median)
  refCpu=$(awk '{print $1}' "$work/pairs" | median)
  jobWall=$(awk '{print $5}' "$work/pairs" | median)
  refWall=$(awk '{print $2}' "$work/pairs" | median)
  local spread
  spread=$(awk '{r = $4 / $1; if (NR == 1 || r < lo) lo = r; if (NR == 1 || r > hi) hi = r}
                END {printf "%.2f %.2f", lo, hi}' "$work/pairs")
  echo "$cpu $mem $jobCpu $refCpu $jobWall $refWall $spread"
}

failed=0
# Prints a figure against its target and notes a miss; `spread` (optional) is the range of
# the pairs' figures.
check() {
  local label=$1 value=$2 target=$3 spread=${4:-}
  local verdict=dentro
  awk "BEGIN{exit !($value <= $target)}" || { verdict=FUERA; failed=1; }
  printf '    %-44s %6.2f  (objetivo %.2f: %s)%s\n' "$label" "$value" "$target" "$verdict" \
    "${spread:+  pares entre ${spread% *} y ${spread#* }}"
}

echo
echo "vestran frente a xmllint --noout, mediana de $pairs pares tras un calentamiento;"
echo "CPU = usuario + sistema. Máquina: $(nproc) núcleos, $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo),"
echo "  $(awk -F: '/model name/ {sub(/^ /, "", $2); print $2; exit}' /proc/cpuinfo)"
for shape in dispersa compartida semanal; do
  flags=""; frames=""; hours=""
  case "$shape" in
    compartida) flags=--compartido; frames="--marcos MAÑANA,TARDE" ;;
    semanal) flags=--semanal; hours=--todas-las-horas ;;
  esac
  for n in $((sessions / 2)) "$sessions"; do
    dir="$work/$shape-$n"
    mkdir -p "$dir"
    "$generator" "$n" $flags >"$dir/centro.xml"
    # The document before a change: one session with another number of hours.
    sed '0,/<numSesiones>1</s//<numSesiones>2</' "$dir/centro.xml" >"$dir/antes.xml"
    d=$(q "$dir")
    exportar="$(q "$cli") exportar $d/centro.xml --dir $d/DTEMP $frames"
    read -r ec em ej er ejw erw elo ehi < <(paired "rm -rf $d/DTEMP" \
      "xmllint --noout $d/centro.xml" "$exportar")
    # Over the same tables again, as every export after the first with nothing new.
    read -r sc sm _ _ _ _ slo shi < <(paired ":" "xmllint --noout $d/centro.xml" "$exportar")
    # Over the tables of the document before the change, kept aside once.
    rm -rf "$dir/DTEMP"
    "$cli" exportar "$dir/antes.xml" --dir "$dir/DTEMP" $frames >/dev/null
    cp -a "$dir/DTEMP" "$dir/DTEMP-antes"
    read -r cc cm _ _ _ _ clo chi < <(paired "rm -rf $d/DTEMP && cp -a $d/DTEMP-antes $d/DTEMP" \
      "xmllint --noout $d/centro.xml" "$exportar")
    "$generator" --solucion "$dir/DTEMP" $hours
    run "$cli" importar "$dir/centro.xml" --dir "$dir/DTEMP" >/dev/null
    # Each import after the first replaces the result of the one before.
    read -r ic im ij ir ijw irw ilo ihi < <(paired ":" \
      "xmllint --noout $d/ResultadoVestrancentro.xml" \
      "$(q "$cli") importar $d/centro.xml --dir $d/DTEMP")
    echo
    printf '  %s, %d sesiones (documento %d MB, resultado %d MB):\n' "$shape" "$n" \
      "$(du -m "$dir/centro.xml" | cut -f1)" "$(du -m "$dir/ResultadoVestrancentro.xml" | cut -f1)"
    printf '    exportar: %.2f s de CPU (%.2f s reales); xmllint del documento %.2f s (%.2f s)\n' \
      "$ej" "$ejw" "$er" "$erw"
    printf '    importar: %.2f s de CPU (%.2f s reales); xmllint del resultado %.2f s (%.2f s)\n' \
      "$ij" "$ijw" "$ir" "$irw"
    # The timetable of the result, as the view and `horario` build it: the median of three.
    for _ in 1 2 3; do run "$cli" horario "$dir/ResultadoVestrancentro.xml"; done >"$work/horario"
    hc=$(awk '{print $1}' "$work/horario" | median)
    hw=$(awk '{print $2}' "$work/horario" | median)
    printf '    horario del resultado: %.2f s de CPU (%.2f s reales)\n' "$hc" "$hw"
    if [ "$n" = $((sessions / 2)) ]; then
      check "segundos de CPU del horario a $n sesiones" "$hc" 1.0
      printf '    (proporciones: exportar %.2f, sobre las mismas %.2f, sobre las de antes %.2f;\n' \
        "$ec" "$sc" "$cc"
      printf '     memoria %.2f, %.2f, %.2f; importar %.2f CPU, %.2f memoria)\n' \
        "$em" "$sm" "$cm" "$ic" "$im"
    else
      check "CPU de exportar la primera vez / xmllint" "$ec" 1.0 "$elo $ehi"
      check "CPU de exportar sobre las mismas tablas" "$sc" 1.2 "$slo $shi"
      check "CPU de exportar sobre las de antes" "$cc" 1.2 "$clo $chi"
      check "memoria de exportar / xmllint del documento" \
        "$(printf '%s\n' "$em" "$sm" "$cm" | sort -g | tail -n 1)" 0.45
      check "CPU de importar / xmllint del resultado" "$ic" 0.65 "$ilo $ihi"
      check "memoria de importar / xmllint del resultado" "$im" 0.25
    fi
  done
  # The growth pairs the two sizes run by run too: the job on the whole school against the
  # job on half of it, so that a slower stretch of the machine weighs on both alike. A
  # ratio of two runs of a fraction of a second is noisier than one against xmllint: twice
  # as many pairs, and one more. The jobs are the repeated ones: an export over the last
  # tables, an import that replaces a result.
  growthPairs=$((pairs * 2 + 1))
  small=$(q "$work/$shape-$((sessions / 2))") large=$(q "$work/$shape-$sessions")
  read -r ig _ _ _ _ _ iglo ighi < <(paired ":" \
    "$(q "$cli") importar $small/centro.xml --dir $small/DTEMP" \
    "$(q "$cli") importar $large/centro.xml --dir $large/DTEMP" "$growthPairs")
  read -r eg _ _ _ _ _ eglo eghi < <(paired ":" \
    "$(q "$cli") exportar $small/centro.xml --dir $small/DTEMP $frames" \
    "$(q "$cli") exportar $large/centro.xml --dir $large/DTEMP $frames" "$growthPairs")
  check "crecimiento de exportar al doblar" "$(awk "BEGIN{print $eg / 2}")" 1.08 \
    "$(awk "BEGIN{printf \"%.2f %.2f\", $eglo / 2, $eghi / 2}")"
  check "crecimiento de importar al doblar" "$(awk "BEGIN{print $ig / 2}")" 1.08 \
    "$(awk "BEGIN{printf \"%.2f %.2f\", $iglo / 2, $ighi / 2}")"
  read -r hg _ _ _ _ _ hglo hghi < <(paired ":" \
    "$(q "$cli") horario $small/ResultadoVestrancentro.xml" \
    "$(q "$cli") horario $large/ResultadoVestrancentro.xml" "$growthPairs")
  check "crecimiento del horario al doblar" "$(awk "BEGIN{print $hg / 2}")" 1.10 \
    "$(awk "BEGIN{printf \"%.2f %.2f\", $hglo / 2, $hghi / 2}")"
done
echo
if [ "$failed" = 1 ]; then
  echo "Alguna cifra queda FUERA de su objetivo."
  exit 1
fi
echo "Todas las cifras dentro de su objetivo."
