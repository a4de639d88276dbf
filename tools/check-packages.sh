#!/usr/bin/env bash
# Fails when something the built programs load comes from a Debian package
# that tools/debian-packages.txt does not bring, itself or as a dependency.
#
#   bash tools/check-packages.sh [build-dir]        (default: build/ci)
#   PACKAGE_LIST=other-list.txt bash tools/check-packages.sh
#   CHECK_PACKAGES_KEEP=folder bash tools/check-packages.sh   (keeps the traces)
#
# It looks at what really loads, not at what the code imports:
#   - the shared libraries of every executable in the build tree (ldd);
#   - every file opened, every program started and every shared object mapped
#     for execution (strace) while the screenshot tool shows each section,
#     form and dialog with the demo gym (offscreen, and once in a real X
#     window under Xvfb), while the program starts under Xvfb, and while the
#     tests that open file dialogs and sign in run against the local backend.
# Each file under /usr, /lib, /bin, /sbin or /etc is mapped to its package
# (dpkg -S). A package is brought when it is in the dependency closure of the
# list (apt-cache depends --recurse) or part of every Debian system
# (Essential or Priority: required). Extra packages on this machine do no
# harm: only what was loaded is looked at.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="${1:-build/ci}"
list="${PACKAGE_LIST:-tools/debian-packages.txt}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
case "$list" in /*) ;; *) list="$root/$list" ;; esac

for tool in strace dpkg apt-cache perl; do
    command -v "$tool" >/dev/null || { echo "check-packages: $tool is needed (see $list)" >&2; exit 2; }
done
shot="$build/tools/trelvo-shot"
app="$build/src/trelvo"
[ -x "$shot" ] && [ -x "$app" ] || { echo "check-packages: build $build first (trelvo and trelvo-shot)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# CHECK_PACKAGES_KEEP=<folder> keeps the traces and file lists there.
if [ -n "${CHECK_PACKAGES_KEEP:-}" ]; then
    rm -rf "$CHECK_PACKAGES_KEEP" && mkdir -p "$CHECK_PACKAGES_KEEP"
    work="$(cd "$CHECK_PACKAGES_KEEP" && pwd)"
    trap - EXIT
fi
traces="$work/traces"
mkdir -p "$traces"

# Runs a command under strace; a failing command is reported but its loads
# still count (the tests report their own failures).
traced() {
    local out
    out="$(mktemp "$traces/XXXXXX")"
    if ! strace -f -qq -y -s 4096 -e trace=openat,execve,mmap -e status=successful -o "$out.trace" "$@" \
        >"$out.log" 2>&1; then
        echo "  (exited with an error, its loads still count: $*)"
    fi
}

echo "check-packages: running the programs under strace..."
export QT_QPA_PLATFORM=offscreen
sandbox="$work/sandbox"
mkdir -p "$sandbox"

# The screenshot tool: every section, form and dialog with the demo gym,
# in a left-to-right and a right-to-left language.
for locale in en fa; do
    traced "$shot" --out "$work/shot.png" --locale "$locale" --size 1200x800
    for tab in 0 1 2 3 4 5 6 7 8 9; do
        traced "$shot" --out "$work/shot.png" --locale "$locale" --size 1200x800 --demo --tab "$tab"
    done
done
traced "$shot" --out "$work/shot.png" --locale ps --size 500x900 --demo
for route in /checkin /members/add /plans/add; do
    traced "$shot" --out "$work/shot.png" --size 1200x800 --demo --route "$route"
done
for dialog in product-sales payments attendance barcode barcode-save gallery equipment-form equipment-edit equipment-status; do
    traced "$shot" --out "$work/shot.png" --size 1200x800 --demo --dialog "$dialog"
done
for dialog in product-add product-edit product-sell; do
    traced "$shot" --out "$work/shot.png" --size 1200x800 --demo --tab 7 --dialog "$dialog"
done
for dialog in staff-add staff-edit; do
    traced "$shot" --out "$work/shot.png" --size 1200x800 --demo --tab 8 --dialog "$dialog"
done
for dialog in sync-options about restore-confirm; do
    traced "$shot" --out "$work/shot.png" --size 1200x800 --demo --tab 9 --dialog "$dialog"
done

# A real X window: the platform plugin, OpenGL and the X libraries.
if command -v xvfb-run >/dev/null; then
    traced env QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
        "$shot" --out "$work/shot.png" --size 1200x800 --demo --tab 1
    # The program itself, started from an empty folder, until it has shown
    # its first screen.
    (cd "$sandbox" && XDG_CONFIG_HOME="$sandbox/config" HOME="$sandbox" traced env QT_QPA_PLATFORM=xcb \
        xvfb-run -a -s "-screen 0 1280x800x24" sh -c 'timeout -s INT 15 "$0"; exit 0' "$app")
else
    echo "  xvfb-run is missing: the X11 side is not checked"
fi

# The tests that open file dialogs, sign in against the local backend (whose
# fixture starts PostgreSQL) and run the core loop.
if [ -f "$build/CTestTestfile.cmake" ]; then
    traced ctest --test-dir "$build" -R '^(tst_auth|tst_frontdesk_dialogs|tst_core_loop)$' --output-on-failure
fi

# What was loaded. Shared objects count when mapped for execution (a plugin
# folder read for its metadata, or GStreamer's registry scan, loads nothing);
# other files when opened; programs when started.
perl -e '
    my %scanner;
    while (my $line = <>) {
        my ($pid) = $line =~ /^(\d+)\s/;
        if ($line =~ /execve\("([^"]+)"/) {
            $scanner{$pid} = 1 if $1 =~ m{/gst-plugin-scanner$};
            print "$1\n" unless $scanner{$pid};
            next;
        }
        next if defined $pid && $scanner{$pid};
        if ($line =~ /\bmmap\(.*PROT_EXEC.*?, \d+<([^>]+)>/) {
            print "$1\n";
        } elsif ($line =~ /\bopenat\([^,]+, "([^"]+)".*= \d+<([^>]+)>/) {
            my @paths = ($1, $2);
            for my $path (@paths) {
                print "$path\n" if $path =~ m{^/} && $path !~ /\.so(\.[\d.]+)?$/;
            }
        }
    }
' "$traces"/*.trace >"$work/loaded.raw"

# Shared libraries of every executable in the build tree.
while IFS= read -r -d '' file; do
    if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ]; then
        ldd "$file" 2>/dev/null | perl -ne 'print "$1\n" if m{(/\S+) \(0x}' >>"$work/loaded.raw" || true
    fi
done < <(find "$build" -type f -perm -u+x ! -name '*.so*' -print0)

grep -E '^/(usr|lib|lib64|bin|sbin|etc)/' "$work/loaded.raw" | sort -u >"$work/paths" || true
: >"$work/files"
while IFS= read -r path; do
    [ -f "$path" ] && printf '%s\n' "$path" >>"$work/files"
done <"$work/paths"

# Each file and the other names it has on a merged-/usr system.
perl -MCwd=realpath -ne '
    chomp; my $f = $_; my %seen;
    for my $p ($f, realpath($f)) {
        next unless defined $p;
        for my $q ($p, ($p =~ m{^/usr(/(?:lib|lib64|bin|sbin)/.*)$} ? $1 : ()),
                       ($p =~ m{^/(?:lib|lib64|bin|sbin)/} ? "/usr$p" : ())) {
            print "$f\t$q\n" unless $seen{$q}++;
        }
    }
' "$work/files" >"$work/names"
cut -f2 "$work/names" | sort -u | xargs -r -d '\n' dpkg -S 2>/dev/null | grep -v '^diversion ' >"$work/owners" || true

# Packages the list brings, and those every Debian system has.
packages="$(grep -v '^\s*#' "$list" | grep -v '^\s*$' | tr -s ' \t' '\n' | grep -v '^$')"
# shellcheck disable=SC2086
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances $packages 2>/dev/null | perl -ne 'print "$1\n" if /^(?:    )?<?([^\s<>|]+)>?$/' >"$work/brought"
dpkg-query -W -f '${Package}\t${Essential}\t${Priority}\n' |
    awk -F'\t' '$2 == "yes" || $3 == "required" {print $1}' >>"$work/brought"
printf '%s\n' $packages >>"$work/brought"

perl -e '
    my ($names, $owners, $brought, $list) = @ARGV;
    my (%brought, %owner, %alias);
    open my $b, "<", $brought or die; while (<$b>) { chomp; s/:.*//; $brought{$_} = 1 } close $b;
    open my $o, "<", $owners or die;
    while (<$o>) {
        chomp; my ($pkgs, $path) = /^(.+?): (\/.*)$/ or next;
        push @{$owner{$path}}, map { s/:.*//r } split /, /, $pkgs;
    }
    close $o;
    my (%pkgsOf, @order);
    open my $n, "<", $names or die;
    while (<$n>) {
        chomp; my ($file, $name) = split /\t/;
        push @order, $file unless exists $pkgsOf{$file};
        $pkgsOf{$file} ||= {};
        $pkgsOf{$file}{$_} = 1 for @{$owner{$name} || []};
    }
    close $n;
    my (%missing, $owned, $unowned, %used);
    for my $file (@order) {
        my @pkgs = sort keys %{$pkgsOf{$file}};
        if (!@pkgs) { $unowned++; next }
        $owned++;
        if (grep { $brought{$_} } @pkgs) { $used{$_} = 1 for grep { $brought{$_} } @pkgs; next }
        push @{$missing{$pkgs[0]}}, $file;
    }
    if (%missing) {
        print "\nFiles the programs load that come from packages $list does not bring:\n";
        for my $pkg (sort keys %missing) {
            my @files = @{$missing{$pkg}};
            print "  $pkg\n";
            print "      $_\n" for @files[0 .. ($#files < 4 ? $#files : 4)];
            printf "      (and %d more)\n", @files - 5 if @files > 5;
        }
        print "\nAdd these lines to $list:\n";
        print "$_\n" for sort keys %missing;
        exit 1;
    }
    printf "check-packages: %d files from %d packages, all brought by %s (%d files belong to no package).\n",
        $owned, scalar(keys %used), $list, $unowned || 0;
' "$work/names" "$work/owners" "$work/brought" "${list#"$root"/}"
