# keep_findings.sh - sourced by fuzz/run.sh and fuzz/run_sim.sh.
#
# keep_findings ARTIFACTS DEST PREFIX WHAT: copies every input libFuzzer left
# in ARTIFACTS to DEST (made when missing) as PREFIX<name>, and says
# "WHAT input kept as DEST/PREFIX<name>" with DEST relative to $root.
keep_findings() {
  local from=$1 dest=$2 prefix=$3 what=$4 f kept
  mkdir -p "$dest"
  for f in "$from"/*; do
    [ -e "$f" ] || continue
    kept="$prefix$(basename "$f")"
    cp "$f" "$dest/$kept"
    echo "$what input kept as ${dest#"$root"/}/$kept"
  done
}
