#!/usr/bin/env bash
# A newcomer's first hour, tried on a Debian 12 root made from nothing:
#   1. debootstrap a default Debian 12 (plus sudo and ca-certificates) into
#      build/fresh-debian/pristine, once; later runs reuse it;
#   2. in a copy of it, clone the current commit into root's 0700 home (in a
#      folder whose name has a space and Chinese characters) and run the
#      README's test command as root;
#   3. in the same copy, clone it again into the 0700 home of an ordinary user
#      who may use sudo, and run the test command as that user;
#   4. in another fresh copy, build the Debian package, install it with
#      apt-get as a user would, and start both programs.
# One summary line per run at the end. Needs root (or sudo), debootstrap and
# the network to Debian's package mirror; not part of the tests or CI.
#   scripts/fresh-debian.sh              all of it
#   scripts/fresh-debian.sh root user    only the runs named (root, user, deb)
#   scripts/fresh-debian.sh prepare      only step 1
#   MIRROR=URL scripts/fresh-debian.sh   another Debian mirror than the host's
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

if [[ $(id -u) -ne 0 ]]; then
  exec sudo --preserve-env=MIRROR bash "$0" "$@"
fi
runs=("$@")
[[ ${#runs[@]} -gt 0 ]] || runs=(root user deb)

command -v debootstrap >/dev/null || {
  apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null
}

top=$repo/build/fresh-debian
pristine=$top/pristine
mkdir -p "$top"

# The host's own Debian mirror, so that the trial fetches from where apt
# already does; debootstrap's default otherwise.
host_mirror() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    awk '/^URIs:/ {uri=$2} /^Suites:/ && / bookworm( |$)/ && uri {print uri; exit}' "$file"
  done | head -n 1
  awk '$1 == "deb" && $3 == "bookworm" {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true
}
mirror=${MIRROR:-$(host_mirror | head -n 1)}

if [[ ! -f $pristine/.complete ]]; then
  rm -rf "$pristine"
  echo "fresh-debian: making a Debian 12 root in $pristine (a few minutes)"
  debootstrap --include=sudo,ca-certificates bookworm "$pristine" ${mirror:+"$mirror"} \
    >"$top/debootstrap.log" 2>&1 || {
    tail -n 20 "$top/debootstrap.log" >&2
    exit 1
  }
  touch "$pristine/.complete"
fi

mounted=()
mount_into() {
  local root=$1
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --make-rslave "$root/sys"
  mount --rbind /dev "$root/dev"
  mount --make-rslave "$root/dev"
  mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
  mounted+=("$root")
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}
unmount_all() {
  local root
  for root in "${mounted[@]}"; do
    umount -R "$root/tmp" "$root/dev" "$root/sys" "$root/proc" 2>/dev/null || true
  done
  mounted=()
}
trap unmount_all EXIT
trap "exit 130" INT TERM HUP

# Sets root to a new copy of the pristine tree, mounted and ready.
fresh_copy() {
  root=$top/$1
  unmount_all
  umount -R "$root/tmp" "$root/dev" "$root/sys" "$root/proc" 2>/dev/null || true
  # Never into the host's /dev or /sys, should a mount have survived.
  rm -rf --one-file-system "$root"
  cp -a "$pristine" "$root"
  mount_into "$root"
}

# A login-like environment of a person at a terminal: nothing of ours leaks in.
in_root() {
  local root=$1 user=$2
  shift 2
  local home=/root
  [[ $user == root ]] || home=/home/$user
  chroot "$root" /usr/bin/env -i HOME="$home" USER="$user" LOGNAME="$user" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb \
    LANG=C.UTF-8 /usr/sbin/runuser -u "$user" -- /bin/bash -c "$*"
}

clone_into() {
  local root=$1 folder=$2 owner=$3
  mkdir -p "$root$folder"
  git clone -q --no-local "$repo" "$root$folder/txtmerge"
  git -C "$root$folder/txtmerge" checkout -q "$(git -C "$repo" rev-parse HEAD)"
  chroot "$root" chown -R "$owner:$owner" "$folder"
}

summary=()
record() {
  summary+=("fresh-debian: $1")
  echo "${summary[-1]}"
}

commit=$(git rev-parse --short HEAD)
[[ -z $(git status --porcelain) ]] || echo "fresh-debian: note: uncommitted changes are not in the trial"
tests_root=""
for run in "${runs[@]}"; do
  case $run in
  root | user)
    if [[ -z $tests_root ]]; then
      fresh_copy tests
      tests_root=$root
    fi
    root=$tests_root
    if [[ $run == root ]]; then
      user=root
      folder="/root/my 文件"
    else
      user=tester
      chroot "$root" /usr/sbin/adduser --disabled-password --gecos "" "$user" >/dev/null
      chroot "$root" /usr/sbin/adduser "$user" sudo >/dev/null
      echo "$user ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
      chmod 0440 "$root/etc/sudoers.d/$user"
      chmod 0700 "$root/home/$user"
      folder="/home/$user/my 文件"
    fi
    clone_into "$root" "$folder" "$user"
    log=$top/$run.log
    start=$SECONDS
    if in_root "$root" "$user" "cd '$folder/txtmerge' && bash scripts/test.sh" >"$log" 2>&1; then
      outcome=passed
    else
      outcome="FAILED (log: build/fresh-debian/$run.log)"
    fi
    counts=$(grep -E 'tests passed|targets passed' "$log" | tr '\n' ' ' || true)
    record "$commit as $user in a 0700 home ($folder): README test command $outcome in $(((SECONDS - start) / 60)) min; $counts"
    ;;
  deb)
    fresh_copy deb
    clone_into "$root" /root/src root
    log=$top/deb.log
    built=$root/root/src/txtmerge/build/package
    if in_root "$root" root "cd /root/src/txtmerge && bash scripts/package.sh" >"$log" 2>&1; then
      deb=$(ls "$built"/txtmerge_*_amd64.deb)
      # Installed on a root that has never seen the build's packages.
      fresh_copy deb-install
      target=$root
      cp "$deb" "$target/root/"
      name=$(basename "$deb")
      if in_root "$target" root "cd /root && apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ./$name" >>"$log" 2>&1 &&
        in_root "$target" root "txtmerge-cli --version" >>"$log" 2>&1 &&
        # No display here: the window's program still answers these.
        in_root "$target" root "txtmerge --version && txtmerge --help >/dev/null" >>"$log" 2>&1; then
        # The window on the offscreen platform: still running after 5 s is a start.
        set +e
        in_root "$target" root "QT_QPA_PLATFORM=offscreen timeout 5 txtmerge" >>"$log" 2>&1
        status=$?
        set -e
        if [[ $status -eq 124 ]]; then
          record "$commit: $name installed with apt-get on a fresh root; txtmerge-cli and txtmerge start"
        else
          record "$commit: $name installed, but txtmerge exited with $status (log: build/fresh-debian/deb.log)"
        fi
      else
        record "$commit: $name did not install, or txtmerge-cli or txtmerge --version did not answer (log: build/fresh-debian/deb.log)"
      fi
    else
      record "$commit: building the package FAILED (log: build/fresh-debian/deb.log)"
    fi
    ;;
  prepare) ;;
  *)
    echo "fresh-debian: no run named $run (root, user, deb)" >&2
    exit 2
    ;;
  esac
done

echo
printf '%s\n' "${summary[@]}"
