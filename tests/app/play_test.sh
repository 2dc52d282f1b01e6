#!/usr/bin/env bash
# scripts/run as a new user starts it: the test server's play world by default, on the demo
# install (the intro movie, sound and music, the messenger and the translation stand-ins). Logged
# in unattended with the README's account, an input script of mouse and keys only ends the intro
# with a key and plays every window of the README's "What to try" list (the fighting style window
# that a saved desktop opens at entry, popup help turned on and off in the options, the status
# and skills windows by the doll's buttons, the journal by its macro, the typed target's cursor
# among them), walking from the start to the market and on to the library; each step is checked
# at its spot: a colour in the window's picture where its art or text must stand (probes.txt), or
# the decoded message in the test server's logs.
set -u
MORAVEL=$1
FORGE=$2
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
. "$ROOT/scripts/lib/waiting.sh"
SHARD=$(dirname "$FORGE")/testshard
[ -x "$SHARD" ] || { echo "no test server beside the forge"; exit 1; }
work=$(mktemp -d)
run_pid=
cleanup() {
  [ -n "$run_pid" ] && kill -TERM "$run_pid" 2>/dev/null && wait "$run_pid" 2>/dev/null
  if [ -n "${KEEP_PLAY_SHOTS:-}" ]; then
    mkdir -p "$KEEP_PLAY_SHOTS" && cp -r "$work/shots" "$work/probes.txt" "$KEEP_PLAY_SHOTS/" 2>/dev/null
    cp "$work/install/MVReport0.log" "$work/install/testshard-world.log" "$work/run.out" "$KEEP_PLAY_SHOTS/" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Steps of the walk: KEY times N, each waited for at its cell (a step is taken once the one
# before it is acknowledged), after a turn when the player faced elsewhere (a key of another
# direction only turns). east: Page Down, south: End, west: Home (the screen's diagonals).
walk() {  # KEY DX DY N from X Y [turn]
  local key=$1 dx=$2 dy=$3 n=$4 x=$5 y=$6 i
  [ "${7:-}" = turn ] && printf 'key %s\nwait walk-idle\nwait frames 2\n' "$key"
  for ((i = 0; i < n; i++)); do
    x=$((x + dx)) y=$((y + dy))
    printf 'key %s\nwait at %d %d\nwait walk-idle\n' "$key" "$x" "$y"
  done
}

# The popup help's box on the options' Help tab clicked: the options by the doll's Options button,
# the Help tab (picture BEFORE), the box, the mouse off it (picture AFTER), OK, the doll closed.
popup_box() {  # BEFORE AFTER
  printf '%s\n' "double player" "wait paperdoll" "wait frames 3" "click window paperdoll 195 81" "wait window options" \
    "click window options 560 200" "wait frames 3" "shot $1" "click window options 77 111" \
    "move window options 300 300" "wait frames 3" "shot $2" "click window options 480 415" "wait frames 3" \
    "rclick window paperdoll 100 100" "wait frames 3"
}

{
cat <<'INPUT'
wait movie-frame 5
say the intro movie plays; a key ends it
key space
wait movie-ended
wait screen world
wait at 1036 983
wait walk-idle
wait frames 10
say the fighting style window that the saved desktop opens: the first style chosen, its first slider on, applied
wait window fighting
wait frames 3
click window fighting 170 80
wait frames 2
click window fighting 200 114
click window fighting 200 114
click window fighting 110 188
wait frames 3
shot fighting
rclick window fighting 100 30
wait frames 3
shot fighting-closed
say the tip the server sends at entry
wait window tips
wait frames 3
shot tip
rclick window tips 100 100
wait frames 3
say a step east (the player faces east)
key pagedown
wait at 1037 983
wait walk-idle
shot walked
say the backpack by its macro
alt-key B
wait container 0x40000200
wait item 0x40000301 in 0x40000200
wait frames 3
shot backpack
say hello to the mobile
type hello
enter
wait journal Well met, traveller
wait frames 3
shot answered
say the typed help lists the world's commands
type help
enter
wait journal help: the typed commands of this world
wait frames 3
shot help
say the journal by its macro: the answer and the help stand in it
alt-key j
wait frames 5
shot journal
rclick screen 100 100
wait frames 3
shot journal-closed
say the typed target: the server's target cursor (objects only), the player clicked
type target
enter
wait target-cursor
wait frames 3
shot target
move player
wait frames 2
click player
wait frames 5
shot targeted
say the messenger's GM asks for a chat (20 s after its link is up): yes, a line, bye ends it
wait messenger box
wait frames 3
shot gm-request
click button box 3
wait messenger gm-chat
click window gm-chat 200 420
type hello GM
enter
wait frames 20
shot gm-chat
type bye
enter
wait messenger no-gm-chat
wait messenger box
click button box 3
wait messenger no-box
say the paperdoll by a double click on the player
double player
wait paperdoll
wait frames 3
shot paperdoll
say the doll's status button: the player's status window
click window paperdoll 195 243
wait status 0x00001234
wait frames 3
shot status
say the doll's skills button: the skills window the server fills
click window paperdoll 195 161
wait window skills
wait frames 3
shot skills
rclick window skills 100 100
rclick window status 100 50
wait frames 3
rclick window paperdoll 100 100
wait frames 3
INPUT
echo "say to the market: two steps east, five south along the platform"
walk pagedown 1 0 2 1037 983
walk end 0 1 5 1039 983 turn
cat <<'INPUT'
wait mobile-near 0x00003100 2
say the vendor used: its shop and bill, a line bought
double mobile 0x00003100
wait window shop
wait window bill
wait frames 3
shot shop
double window shop 150 80
wait frames 3
shot bill
click window bill 44 207
wait frames 20
say the sell list of the typed sell
type sell
enter
wait window shop
wait frames 3
shot sell
rclick window shop 20 20
wait frames 5
say the typed trade: the trade window, then closed by the server
type trade
enter
wait window trade
wait frames 3
shot trade
type close-trade
enter
wait no-window trade
wait frames 3
say the dye tub's hue picker
double item 0x40003300
wait window hue
click window hue 100 60
wait frames 3
shot dye
click window hue 225 145
wait frames 10
INPUT
echo "say on to the library west of the market: four west, one south"
walk home -1 0 4 1039 988 turn
walk end 0 1 1 1035 988 turn
cat <<'INPUT'
say the read-only book, the writable book, the board
double item 0x40000350
wait window book
wait frames 10
shot book
rclick window book 200 100
wait frames 5
double item 0x40000351
wait window book
wait frames 3
click window book 230 40
type A line of the diary.
wait frames 5
shot writing
rclick window book 300 100
wait frames 5
double item 0x40000352
wait window board
wait frames 10
click window board 113 165
wait frames 5
shot board
double window board 200 165
wait window bbmsg
wait frames 5
shot message
rclick window bbmsg 200 100
rclick window board 200 100
wait frames 5
say the spellbook by its macro, then the map in the backpack, the radar, the quest pointer
alt-key s
wait window spellbook
wait frames 5
shot spellbook
rclick window spellbook 100 100
wait frames 3
double item 0x40000301
wait window course
wait frames 3
shot map
rclick window course 330 290
wait frames 5
alt-key r
wait window radar
wait frames 3
shot radar
type quest 1300 983
enter
wait window pointer
wait frames 3
shot pointer
type quest off
enter
wait frames 3
say the server's windows: a layout window, a menu, a query
type gump
enter
wait window gump
wait frames 3
shot gump
click window gump 220 210
wait frames 5
type menu
enter
wait window objpicker
wait frames 3
shot menu
double window objpicker 44 70
wait frames 5
type query
enter
wait window query
type Ann
wait frames 3
shot query
click window query 127 195
wait frames 5
say the weather and the night
type rain 40
enter
wait journal It begins to rain.
wait frames 8
shot rain
type calm
enter
type daylight 28
enter
wait frames 10
shot night
type daylight 0
enter
wait frames 5
say the conference chat by its macro, a German line translated
alt-key k
wait chat dialog
type Ann
enter
wait chat window
wait chat-line kind 5: system
click window chat 200 200
type translate
enter
wait chat-line Guest: [
click window chat 60 300
wait frames 20
shot chat
say the chat window closed by its close button
click window chat 627 8
wait frames 5
shot chat-closed
say popup help turned on by the options' Help tab (the doll's Options button), a mobile's help shown
INPUT
popup_box options-help popup-on
cat <<'INPUT'
wait mobile-near 0x2002 8
wait frames 5
click mobile 0x2002
wait popup-help Mobile 0x00002002. A resident of the course
wait frames 3
shot popup-help
rclick mobile 0x2002
wait frames 3
shot popup-closed
say popup help turned off again: a click on the mobile opens no help
INPUT
popup_box popup-off-before popup-off
cat <<'INPUT'
click mobile 0x2002
wait frames 20
shot popup-none
say the messenger's mailbox by its macro
alt-key m
wait messenger mailbox
wait mail Fishing trip
wait frames 3
shot mailbox
say a death: the menu, resurrection asked twice (a click on the view gives the keys back to the speech line)
click 700 560
type die
enter
wait window deathmenu
wait frames 3
shot death-menu
click window deathmenu 30 70
wait frames 5
click window deathmenu 30 70
wait frames 20
shot resurrected
say the play is done
INPUT
} >"$work/input.txt"

(umask 077 && echo forged-test-pass >"$work/pw")
install=$work/install
MORAVEL_CLIENT=$MORAVEL MORAVEL_FORGE=$FORGE MORAVEL_SHARD=$SHARD MORAVEL_INSTALL=$install \
  MORAVEL_RUNTIME_DIR=$work MORAVEL_LOGIN_PORT=any MORAVEL_DESKTOP=fighting \
  bash "$ROOT/scripts/run" --auto-login demo --password-file "$work/pw" --shots "$work/shots" \
  --input-script "$work/input.txt" >"$work/run.out" 2>&1 &
run_pid=$!
log=$install/MVReport0.log
done_=0
wait_log_line "$install" "InputScript: the script is done" "$run_pid" "${MORAVEL_PLAY_TIMEOUT:-240}" && done_=1
server=$install/testshard-world.log
show() { cat "$work/run.out"; grep -a -E "^(AutoLogin|InputScript)" "$log" | tail -n 15; tail -n 15 "$server"; }
[ "$done_" -eq 1 ] || { show; fail "the input script did not reach its end"; }
kill -TERM "$run_pid"
wait "$run_pid"
rc=$?
run_pid=
[ "$rc" -eq 0 ] || { show; fail "scripts/run exited $rc"; }
grep -q 'with the world "play"' "$work/run.out" || { show; fail "scripts/run did not serve the play world"; }

server_has() { grep -a -q -E -- "$1" "$server" || { tail -n 30 "$server"; fail "the server's log has no '$1'"; }; }
grep -a -q 'the world "play" begins' "$install/testshard/shard.out" || fail "the server did not begin the play world"
server_has "walk sequence [0-9]+ direction 2: moved to 1037,983"
server_has "ack of sequence [0-9]+ sent"
grep -a -q "rejected\|dropped" "$server" && { grep -a "rejected\|dropped" "$server"; fail "a step was not acknowledged"; }
server_has "items: use 0x40000200: opened"
server_has "speech: the speaker answers"
cmp -s "$work/shots/walked.png" "$work/shots/backpack.png" && fail "the backpack's picture shows no change"
# What the server decoded of each window's answer, and what it sent of its own.
server_has "the day: audio: music 8: 0x6D"
server_has "a tip at entry: speech: 0xA6 a tip"
server_has "help: [0-9]+ lines of typed commands"
server_has "commerce: purchase of 1 lines accepted: 0x3B 1"
server_has "commerce: the trade cancelled: 0x6F action 1"
server_has "commerce: use of the dye tub 0x40003300: 0x95"
server_has "book: page request 1 of 0x40000350: 0x66"
server_has "board: use: 0x71 sub 0"
server_has "spells: text command 67 \\(open the spellbook\\)"
server_has "spells: use of the map: 0x90"
server_has "spells: quest arrow at 1300,983 \\(0xBA\\)"
server_has "dialogs: gump reply \\(0xB1\\) serial 0x0000D1A1 id 0x00000ABC button 1"
server_has "dialogs: menu choice \\(0x7D\\)"
server_has "dialogs: text entry reply \\(0xAC\\) serial 0x[0-9A-F]+ id [0-9]+ OK \"Ann\""
server_has "the second ask: 0x2C 1 \\(resurrected\\)"
server_has "chat: command 'a' \"translate\""
server_has "the day: audio: (rain|snow) [0-9]+: 0x65"
# Each window's picture: a colour of its forged art or text that a picture without it lacks.
python3 - "$work/shots" "$ROOT/scripts/lib" >"$work/probes.txt" <<'PROBE' || { cat "$work/probes.txt"; fail "a picture's probe failed (probes.txt)"; }
import os, sys
sys.path.insert(0, sys.argv[2])
from png_probe import load, count
dest = sys.argv[1]
def rgb(r, g, b): return ((r & 31) << 10) | ((g & 31) << 5) | (b & 31)
def commerce(a): return ((6 + a * 5 % 19) << 10) | ((4 + a * 3 % 17) << 5) | (8 + a % 13)
def character(a):
    h = (a * 2654435761) & 0xffffffff
    return rgb(6 + (h >> 27) % 20, 6 + (h >> 22) % 20, 6 + (h >> 17) % 20)
# (picture, what, colour, a picture without the window, which must hold fewer of that colour)
checks = [
    ('tip', 'the tip\'s title', 0x6286, 'walked'),
    ('paperdoll', 'the doll\'s body', character(12), 'help'),
    ('gm-request', 'the GM request\'s OK button', 0x0595, 'help'),
    ('gm-chat', 'the GM chat window\'s border', 0x2108, 'gm-request'),
    ('shop', 'a separator between the shop\'s lines', commerce(58), 'paperdoll'),
    ('bill', 'a bill line\'s + button', commerce(55), 'paperdoll'),
    ('sell', 'the sell window\'s frame', commerce(2162), 'bill'),
    ('dye', 'the hue picker\'s frame', commerce(2310), 'trade'),
    ('book', 'the book\'s frame', 0x30c3, 'dye'),
    ('writing', 'the writable book\'s frame', 0x30c3, 'dye'),
    ('board', 'the unfolded box of the first thread', 0x526c, 'writing'),
    ('message', 'the message\'s Reply button', 0x1a46, 'board'),
    ('spellbook', 'the open book\'s page', rgb(28, 26, 20), 'message'),
    ('map', 'the map\'s corner art', rgb(18, 14, 6), 'spellbook'),
    ('gump', 'the layout window\'s resizepic', 0x3904, 'pointer'),
    ('menu', 'the menu\'s 44-wide picture', 0x211c, 'gump'),
    ('death-menu', 'the death menu\'s frame', 0x3988, 'mailbox'),
    ('chat', 'the translated line', 0x7fe0, 'night'),
]
bad = 0
img = {}
def get(name):
    if name not in img:
        p = os.path.join(dest, name + '.png')
        img[name] = load(p) if os.path.exists(p) else None
    return img[name]
every = lambda c: (lambda r, g, b: all(abs((v >> 3) - w) <= 1 for v, w in zip((r, g, b), ((c >> 10) & 31, (c >> 5) & 31, c & 31))))
for name, what, colour, before in checks:
    a, b = get(name), get(before)
    if a is None or b is None:
        print('%s: no picture (%s not checked): FAILED' % (name, what)); bad += 1; continue
    box = (0, 0, a[0], a[1])
    n, m = count(a, box, every(colour)), count(b, box, every(colour))
    ok = n > m and n > 0
    print('%s.png: %s: %d pixels of 0x%04x (%s.png: %d): %s' % (name, what, n, colour, before, m, 'ok' if ok else 'FAILED'))
    bad += 0 if ok else 1
sys.exit(1 if bad else 0)
PROBE
server_has "character: war mode \\(0x72\\) 0 style 1 2 0: granted"
# The popup help: the mobile's help asked for by both clicks, shown for the first only.
helps=$(grep -a -c -E "name request \(0x09\) of mobile 0x00002002: 0xB7" "$server")
[ "$helps" -ge 2 ] || fail "the server answered $helps name requests of the mobile with its help, not two"
shown=$(grep -a -c -E "^PopupHelpGump: serial 0x00002002" "$log")
[ "$shown" -eq 1 ] || fail "the client opened $shown popup windows for the mobile, not one (help off for the second)"
server_has "target request 0x6C cursor 0x00C0FFEE flag 1 \\(asked for\\)"
server_has "target reply: object 0x00001234 at 1037,983,0"
server_has "status request \\(0x34\\) type 4 of 0x00001234"
server_has "status request 0x34 type 5 of 0x00001234: the skill list 0x3A"
# The windows opened from the doll, the journal and the target cursor: their colours at pixels
# of where each stands (800 x 600), each against the step's picture before (where it must fail).
python3 - "$work/shots" "$ROOT/scripts/lib" >>"$work/probes.txt" <<'PROBE' || { cat "$work/probes.txt"; fail "a window's check failed (probes.txt)"; }
import sys
sys.path.insert(0, sys.argv[2])
from probes import Probes
P = Probes(sys.argv[1])
# The fighting style window of the saved desktop at (340, 10), 290 x 220: the first style's
# toggle chosen (before, in the world's first picture, it is not); closed by a right click.
P.colour_at('fighting', 'the first fighting style chosen', [(491, 74), (524, 79), (507, 85), (540, 90), (523, 96),
            (506, 102)], 0x20ca, prev='world')
P.share('fighting-closed', 'the fighting style window closed', (340, 10, 630, 190), 0x2905, 0, 0.01,
        prev='fighting')
# The options screen at (152, 60): the Help tab's first row, the popup help's check box at (172, 164).
P.colour_at('popup-on', 'the popup help\'s box ticked', [(173, 165), (185, 166), (176, 168), (183, 168), (178, 170),
            (181, 170)], 0x2308, prev='options-help')
P.share('popup-off', 'the popup help\'s box unticked', (172, 164, 188, 180), 0x2308, 0, 0.02, prev='popup-on')
# The popup window round the mouse on the mobile, at (527, 145), 160 x 100: the mobile's text in white.
P.colour_at('popup-help', 'the mobile\'s help "Mobile 0x00002002. ..."', [(551, 152), (555, 152), (563, 152),
            (569, 152), (577, 156), (591, 158)], 0x7fff, prev='popup-on', gaps=[(559, 156), (564, 156)])
P.share('popup-closed', 'the popup window closed by a right click', (549, 150, 624, 162), 0x7fff, 0, 0.01,
        prev='popup-help')
P.share('popup-none', 'no popup window with the help off', (549, 150, 624, 162), 0x7fff, 0, 0.01, prev='popup-help')
# The status window's panel under the doll, at (495, 213).
P.colour_at('status', 'the player\'s status panel', [(510, 230), (780, 230), (510, 360), (780, 360), (600, 340),
            (700, 240)], 0x30a5, prev='paperdoll')
# The skills window at (100, 113), its body between the group names and the totals.
P.colour_at('skills', 'the skills window\'s body', [(110, 260), (180, 260), (250, 260), (320, 260), (390, 260)],
            0x3566, prev='status')
# The journal at (0, 15), 270 x 275: its dark page round the lines.
P.colour_at('journal', 'the journal\'s page', [(10, 30), (260, 30), (20, 100), (10, 250), (260, 250), (130, 280)],
            0x0842, prev='help')
P.share('journal-closed', 'the journal closed by a right click', (0, 15, 270, 290), 0x0842, 0, 0.02, prev='journal')
# The target cursor where the mouse stands (100, 100): its dark ring.
P.colour_at('target', 'the target cursor', [(99, 89), (94, 93), (104, 95), (94, 98), (109, 99), (99, 102)], 0x0421,
            prev='journal-closed')
P.done()
PROBE
cat "$work/probes.txt"
echo "play world: every window played"
