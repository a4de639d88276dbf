#!/usr/bin/env bash
# Fails when product code uses something only POSIX systems have, or when a
# platform's own source file is built outside its platform's branch. The
# program ships to Windows PCs and is built only on Linux here, so this is
# what stands between a POSIX call and a Windows build that breaks.
#
#   bash tools/check-portable.sh [src-dir]      (default: src)
#
# Allowed: files named *Linux* under src/platform (the Linux adapters).
set -euo pipefail
cd "$(dirname "$0")/.."
src="${1:-src}"
status=0

# Headers, calls and paths that do not exist on Windows.
patterns=(
    '#\s*include\s*<(unistd|pwd|grp|signal|dlfcn|fcntl|termios|dirent|pthread|poll|syslog|spawn|netdb)\.h>'
    '#\s*include\s*<(sys|arpa|netinet)/'
    '\b(fork|vfork|execvp?|execlp?|waitpid|getuid|geteuid|getpid|getppid|setenv|unsetenv|popen|pclose|mkstemp|realpath|symlink|readlink|usleep|sysconf|chown|fchmod|mmap|munmap|dlopen|dlsym)\s*\('
    '::kill\s*\(|[^.>:a-zA-Z_]kill\s*\([^)]*SIG'
    'getenv\s*\(\s*"(HOME|USER|TMPDIR|XDG_[A-Z_]+)"'
    '"/(tmp|home|usr|etc|dev|proc)/'
)
files=$(find "$src" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.c' \) \
    ! -path "$src/platform/*Linux*" | sort)
for pattern in "${patterns[@]}"; do
    # shellcheck disable=SC2086
    if hits=$(grep -nEH -- "$pattern" $files); then
        echo "check-portable: POSIX-only code (move it behind an adapter in $src/platform):" >&2
        echo "$hits" >&2
        status=1
    fi
done

# A platform's own file is compiled only by its platform's branch of the
# sources.cmake that lists it: if(WIN32) for *Windows*, if(UNIX ...) for *Linux*.
while IFS= read -r file; do
    name="$(basename "$file")"
    case "$name" in
        *Windows*) want='WIN32' ;;
        *Linux*) want='UNIX|LINUX' ;;
        *) continue ;;
    esac
    case "$name" in *.h) continue ;; esac
    listed=$(grep -rlF --include='*.cmake' --include=CMakeLists.txt -e "$name" "$src" || true)
    if [ -z "$listed" ]; then
        echo "check-portable: $file is not built by any sources.cmake" >&2
        status=1
        continue
    fi
    for cmake_file in $listed; do
        # The innermost if() around each line that names the file.
        if ! awk -v name="$name" -v want="$want" '
            /^[[:space:]]*if[[:space:]]*\(/ { stack[++depth] = $0 }
            /^[[:space:]]*endif[[:space:]]*\(/ { depth-- }
            index($0, name) {
                ok = 0
                for (i = depth; i >= 1; i--) if (stack[i] ~ want) ok = 1
                if (!ok) { bad = 1 }
            }
            END { exit bad }' "$cmake_file"; then
            echo "check-portable: $cmake_file builds $name outside an if($want) branch" >&2
            status=1
        fi
    done
done < <(find "$src" -type f -name '*.*' | sort)

[ "$status" -eq 0 ] && echo "check-portable: no POSIX-only code in $src, platform files in their branches"
exit "$status"
