# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the screenshot scripts inside their virtual display: shot WINDOW NAME saves the
# window with its window manager's frame, cut from the screen, as $OUT/NAME-${SCALE}x.png;
# window_named NAME LOG waits for a window to open and prints its id, or the program's LOG.
shot() { # window, name: the window with its frame, cut from the screen
    local geometry extents x y w h l r t b
    geometry=$(xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
                                       /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r x y w h <<<"$geometry"
    read -r l r t b <<<"${extents:-0 0 0 0}"
    import -window root -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage \
        "$OUT/$2-${SCALE}x.png"
}
window_named() { # name, log: the id of the visible window of that name, waited for up to 10 s
    local id
    for _ in $(seq 50); do
        id=$(xdotool search --onlyvisible --name "$1" | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    { echo "no window '$1' opened:"; cat "$2"; } >&2
    return 1
}
