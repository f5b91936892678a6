# Shared by the check-*-samples scripts: renders a library two ways and compares every 64-bit
# sample and every message. Source it after setting ref, new (library paths) and host (vorn-host);
# then call `render NAME ARGS...` for each case and `finish` at the end. With tolerance set (an
# absolute difference, e.g. 1e-9) samples and the numbers in messages may differ by that much.
work=$(mktemp -d /tmp/render-compare.XXXXXX)
trap 'rm -rf "$work"' EXIT
count=0
fail=0

# Prints the first differing sample of two WAV files (format and data chunks only), or nothing.
compare_wav() {
  python3 - "$1" "$2" "${tolerance:-0}" <<'PY'
import struct, sys
def chunks(path):
    data, at, found = open(path, "rb").read(), 12, {}
    while at + 8 <= len(data):
        size = struct.unpack_from("<I", data, at + 4)[0]
        found.setdefault(data[at:at + 4], data[at + 8:at + 8 + size])
        at += 8 + size + (size & 1)
    return found[b"fmt "], found[b"data"]
(fa, a), (fb, b) = chunks(sys.argv[1]), chunks(sys.argv[2])
if fa != fb or len(a) != len(b):
    print("formats or lengths differ")
    sys.exit()
channels = struct.unpack_from("<H", fa, 2)[0]
tolerance = float(sys.argv[3])
for i in range(0, len(a), 8):
    if a[i:i + 8] != b[i:i + 8] and not (
            tolerance > 0 and abs(struct.unpack_from("<d", a, i)[0] -
                                  struct.unpack_from("<d", b, i)[0]) <= tolerance):
        frame, channel = divmod(i // 8, channels)
        print(f"frame {frame} channel {channel}: {struct.unpack_from('<d', a, i)[0]!r} "
              f"before, {struct.unpack_from('<d', b, i)[0]!r} after")
        break
PY
}

# True when two traces match: exactly, or with tolerance set, with every number within it.
compare_trace() {
  cmp -s "$1" "$2" && return 0
  [ "${tolerance:-0}" != 0 ] || return 1
  python3 - "$1" "$2" "$tolerance" <<'PY'
import sys
def near(x, y, tolerance):
    try:
        return abs(float(x) - float(y)) <= tolerance
    except ValueError:
        return False
a, b = (open(path).read().split("\n") for path in sys.argv[1:3])
tolerance = float(sys.argv[3])
same = len(a) == len(b) and all(
    len(la.split()) == len(lb.split()) and
    all(x == y or near(x, y, tolerance) for x, y in zip(la.split(), lb.split()))
    for la, lb in zip(a, b))
sys.exit(0 if same else 1)
PY
}

# Renders one case with both libraries (the clock that seeds noise fixed) and compares them.
render() {  # NAME ARGS...
  local name=$1
  shift
  count=$((count + 1))
  local failed=0
  for side in ref new; do
    local lib=$ref
    [ "$side" = new ] && lib=$new
    mkdir -p "$work/$side"
    (cd "$work/$side" && VORN_HOST_CLOCK=1000 "$host" render "$lib" --double --out "$name.wav" \
      --trace "$@" >"$name.trace" 2>&1) || { echo "render failed ($side): $name"; failed=1; }
  done
  if [ "$failed" = 1 ]; then
    fail=$((fail + 1))
    return
  fi
  local diff
  diff=$(compare_wav "$work/ref/$name.wav" "$work/new/$name.wav")
  if [ -n "$diff" ]; then
    echo "DIFFERENT samples, $name: $diff"
    fail=$((fail + 1))
  elif ! compare_trace "$work/ref/$name.trace" "$work/new/$name.trace"; then
    echo "DIFFERENT messages, $name"
    fail=$((fail + 1))
  fi
}

# Normalized moves of the parameters in `ids` at six times: about two thirds of them each time.
# Every draw is made in this function's shell, after the seed: a subshell (a command
# substitution) would draw from a generator that bash seeds anew.
moves() {  # SEED SECONDS
  local seconds=$2 args=() t ms id value
  RANDOM=$1
  for t in 0 1 2 3 4 5; do
    ms=$((t * seconds * 1000 / 6 + RANDOM % 200))
    for id in "${ids[@]}"; do
      if ((RANDOM % 3 != 0)); then
        printf -v value %03d $((RANDOM % 1000))
        args+=(--normalized "$id=0.$value@$ms")
      fi
    done
  done
  echo "${args[@]}"
}

finish() {
  echo "$count renders, $fail differences"
  [ "$fail" = 0 ]
}
