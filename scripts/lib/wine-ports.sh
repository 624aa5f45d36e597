# Wine's COM ports in a private prefix, for the programs that reach the simulated logger through
# COM5 (and, for the station's several loggers, COM6 and up). Source it; it defines functions only.

# wine_only_com5 PREFIX LINK [LINK...]: the mount manager makes the prefix's port links shortly
# after its server starts. Waits until COM5 points at LINK (COM6 at the second LINK, and so on)
# and the set of links has stopped changing, then unlinks every other port (Wine maps the
# machine's /dev/ttyS* to free COM numbers), so that nothing in the prefix can reach a real UART.
# False when a port does not point at its LINK.
wine_only_com5() {
    local prefix=$1 i links last=x link n
    shift
    # wo_mapped: every port points at its link.
    wo_mapped() {
        local n=5 want
        for want in "$@"; do
            [ "$(readlink "$prefix/dosdevices/com$n" || true)" = "$want" ] || return 1
            n=$((n + 1))
        done
    }
    for ((i = 0; i < 100; i++)); do
        links=""
        for link in "$prefix"/dosdevices/com*; do
            [ -L "$link" ] && links+="$link -> $(readlink "$link"); "
        done
        if wo_mapped "$@" && [ "$links" = "$last" ]; then
            break
        fi
        last=$links
        sleep 0.25
    done
    wo_mapped "$@" || return 1
    for link in "$prefix"/dosdevices/com*; do
        [ -L "$link" ] || continue
        n=${link##*/com}
        if [[ $n =~ ^[0-9]+$ ]] && ((n >= 5 && n < 5 + $#)); then
            continue
        fi
        echo "unlinked ${link##*/} -> $(readlink "$link"): no real serial device in this prefix"
        rm -f "$link"
    done
}

# wine_prefix_com5 PREFIX LINK [LINK...]: the prefix (the exported WINEPREFIX) booted with COM5 on
# LINK (COM6 on the second LINK, and so on): the port key is written, COM1-COM4 disabled, the
# server stopped and started again, and every other port unlinked (wine_only_com5). Each LINK
# points at /dev/null until a simulator takes it over.
# Status 2 when Wine cannot start the prefix, 1 when a port is not mapped to its LINK.
wine_prefix_com5() {
    local prefix=$1 ports='HKLM\Software\Wine\Ports' n link
    shift
    for link in "$@"; do ln -sfn /dev/null "$link"; done
    wineboot -i >/dev/null 2>&1 || true
    n=5
    for link in "$@"; do
        wine reg add "$ports" /v "COM$n" /t REG_SZ /d "$link" /f >/dev/null 2>&1 || return 2
        n=$((n + 1))
    done
    for n in 1 2 3 4; do
        wine reg add "$ports" /v "COM$n" /t REG_SZ /d "" /f >/dev/null
    done
    wineserver -k
    wineserver -w
    wine reg delete 'HKCU\Software\Orlenta' /f >/dev/null 2>&1 || true # starts the server again
    wine_only_com5 "$prefix" "$@"
}
