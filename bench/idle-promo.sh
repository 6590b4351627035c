#!/bin/sh
# What the promotion panel costs at rest: a build of the game made against a local promotion feed
# (every game start opens the panel), the feed served on 127.0.0.1, and bench/idle.sh's promo-panel
# case: the windowed game on a Large board with the panel risen over it, beside the bare window.
#
#   bench/idle-promo.sh [RELEASE_BUILD]   (default build/release, for the bare window)
#
# ANIMATE=true measures a panel whose picture and button pulse (default false: a still panel).
# PROMO_BUILD (default build/promo-bench) is configured and built here, 4 jobs (JOBS=...).
# DURATION, RUNS and SETTLE are idle.sh's.
set -eu

src=$(cd "$(dirname "$0")/.." && pwd)
release=${1:-build/release}
promo=${PROMO_BUILD:-build/promo-bench}
port=${PORT:-8779}
animate=${ANIMATE:-false}
[ -x "$release/bench/idle_bare_window" ] || { echo "idle-promo.sh: build $release first (make test)" >&2; exit 1; }

cmake -S "$src" -B "$promo" -DCMAKE_BUILD_TYPE=RelWithAssert -DTWINSTACK_BENCH=OFF \
    -DTWINSTACK_PROMO_SERVER="http://127.0.0.1:$port/api/feed.php" \
    -DTWINSTACK_PROMO_FREQUENCY=1 -DTWINSTACK_RATE_FREQUENCY=0 >/dev/null
cmake --build "$promo" -j "${JOBS:-4}" --target twinstack twinstack-art >/dev/null

work=$(mktemp -d)
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The demonstration feed, its pictures drawn by the art generator, its motions as asked.
cp -r "$src/tools/promo-feed" "$work/feed"
sed -i -e "s/@PORT@/$port/g" -e "s/animateImage=\"[a-z]*\"/animateImage=\"$animate\"/" \
    -e "s/animateButton=\"[a-z]*\"/animateButton=\"$animate\"/" "$work/feed/api/feed.php"
"$promo/tools/twinstack-artgen" --promo-feed "$work/feed/api" >/dev/null
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/feed" >"$work/server.log" 2>&1 &
server=$!
i=0
until python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/api/feed.php', timeout=1)" 2>/dev/null; do
    i=$((i + 1))
    [ $i -gt 50 ] && { echo "idle-promo.sh: the feed server did not start" >&2; cat "$work/server.log" >&2; exit 1; }
    sleep 0.1
done

# The game screen with the ad scheduler the main menu would have left running, read before the
# shipped scene (--assets); its first game start opens the panel.
mkdir -p "$work/assets/scenes"
python3 - "$src/assets/scenes/GameScene.json" "$work/assets/scenes/GameScene.json" <<'PY'
import json, sys
scene = json.load(open(sys.argv[1]))
scene["objects"].insert(0, {"prefab": "Prefabs/ADSManager"})
json.dump(scene, open(sys.argv[2], "w"), indent=1, ensure_ascii=False)
PY

echo "promotion panel, animate=$animate"
# A run whose panel did not come up (the feed failed) measures nothing of it and is refused.
GAME="$promo/twinstack" BARE="$release/bench/idle_bare_window" PROMO_ASSETS="$work/assets" CASES=promo-panel \
    LOG_MUST="PROMO URL" LOG_MUST_NOT="PROMO: error" \
    "$src/bench/idle.sh" "$release"
