#!/usr/bin/env bash
# The package check of scripts/install-deps.sh, run against a dpkg of the test's own (its
# query tool a stand-in that answers from a list and notes each call, its status file in a
# folder of the test's own): the check says what it does, and runs again only when the list
# of packages or what dpkg holds installed changed since the last check that found nothing
# missing.
# Usage: install-deps-stamp.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

mkdir -p "$work/bin" "$work/scripts" "$work/dpkg" "$work/cache"
cp "$source_dir/scripts/install-deps.sh" "$work/scripts/install-deps.sh"
printf 'Package: cmake\nStatus: install ok installed\n' >"$work/dpkg/status"
: >"$work/absent"
# Answers every package as installed but those listed in "absent", one line each.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
echo query >>"$WORK/queries"
for argument in "$@"; do
  case $argument in -*) continue ;; esac
  grep -qxF "$argument" "$WORK/absent" || echo "$argument install ok installed"
done
STUB
# Nothing is fetched: an install the check asks for fails, as on a machine offline (apt's
# list update alone passes).
for tool in apt-get npm sudo; do
  printf '#!/usr/bin/env bash\necho "%s $*" >>"$WORK/installs"\n[[ $1 == update ]]\n' "$tool" >"$work/bin/$tool"
done
chmod +x "$work/bin/"*

# Runs the copied script; prints the number of package queries it made, then its messages.
run() {
  : >"$work/queries"
  WORK=$work PATH="$work/bin:$PATH" DPKG_ADMINDIR="$work/dpkg" XDG_CACHE_HOME="$work/cache" \
    bash "$work/scripts/install-deps.sh" 2>"$work/messages" >/dev/null
  echo "$? $(wc -l <"$work/queries")"
}

# Each case: what changes before the run, then whether the run queries dpkg.
expect() {
  local name=$1 queried=$2 said=$3
  local outcome
  outcome=$(run)
  local queries=${outcome#* }
  if [[ $queried == yes && $queries -eq 0 ]]; then fail "$name: the packages were not checked"; fi
  if [[ $queried == no && $queries -ne 0 ]]; then fail "$name: the packages were checked again ($queries queries)"; fi
  grep -q "$said" "$work/messages" || fail "$name: no \"$said\" in: $(cat "$work/messages")"
  echo "${outcome%% *}"
}

expect "a first run" yes "checking that the [0-9]* Debian packages Korvelo needs are installed" >/dev/null
expect "a second run with nothing changed" no "unchanged since the last check" >/dev/null

printf 'Package: ninja-build\nStatus: install ok installed\n' >>"$work/dpkg/status"
expect "a package installed since" yes "checking" >/dev/null
expect "the run after it" no "unchanged" >/dev/null

sed -i 's/^  build-essential /  build-essential zstd /' "$work/scripts/install-deps.sh"
grep -q ' zstd ' "$work/scripts/install-deps.sh" || fail "the list could not be changed"
expect "a package added to the list" yes "checking" >/dev/null

# As dpkg does when a package goes: its status file changes.
echo zstd >"$work/absent"
printf 'Package: zstd\nStatus: deinstall ok config-files\n' >>"$work/dpkg/status"
status=$(expect "a package removed" yes "installing zstd")
[[ $status -ne 0 ]] || fail "a failed install passed"
grep -q "apt-get install .*zstd" "$work/installs" || fail "the missing package was not asked of apt: $(cat "$work/installs")"
expect "the run after a failed install" yes "checking" >/dev/null

if ((failures)); then
  echo "$failures failed" >&2
  exit 1
fi
echo "all cases passed"
