#!/usr/bin/env bash
# The sample checks' parameter moves come from their seed alone: drawn twice, in two shells as
# two runs of a check would, one seed gives the same moves, and another seed other moves.
#   sample_check_moves.sh SCRIPTS_DIR
set -euo pipefail
draw() {  # SEED
  bash -c 'source "$1/render-compare.sh"; ids=(decay size mix); moves "$2" 4' draw "$scripts" "$1"
}
scripts=$1
first=$(draw 3)
second=$(draw 3)
other=$(draw 4)
if [ "$first" != "$second" ]; then
  printf 'seed 3 drew\n  %s\nthen\n  %s\n' "$first" "$second"
  exit 1
fi
if [ "$first" = "$other" ]; then
  echo "seeds 3 and 4 drew the same moves: $first"
  exit 1
fi
echo "seed 3 draws the same moves every time"
