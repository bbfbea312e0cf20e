#!/usr/bin/env python3
# Writes content/levels/{1,2,3}.smf. Maps are drawn with rectangles of tile
# kinds on a grid of 50 x 50 cells; objects are placed by cell.
import os
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../content/levels")
C = 50


def facing(deg):
    """A facing as the level file holds it: degrees (the loader turns them
    into the radians the enemies read)."""
    return "%d" % deg


def px(c):
    """Centre of cell c in pixels."""
    return C * c + 25


class Level:
    def __init__(self, w, h, kind=0):
        self.w, self.h = w, h
        self.g = [[kind] * w for _ in range(h)]
        self.recs = []

    def fill(self, c0, r0, c1, r1, kind):
        for r in range(r0, r1 + 1):
            for c in range(c0, c1 + 1):
                self.g[r][c] = kind

    def cells(self, cells, kind):
        for c, r in cells:
            self.g[r][c] = kind

    def rows(self, c0, r0, text):
        """Paints a block of digit rows; '.' keeps the cell."""
        for dr, line in enumerate(text.strip("\n").split("\n")):
            for dc, ch in enumerate(line):
                if ch != '.':
                    self.g[r0 + dr][c0 + dc] = int(ch)

    def rec(self, cls, x, y, param=None):
        self.recs.append((cls, int(x), int(y), param))

    # Objects on the grid: position = centre of the top-left cell.
    def patch(self, name, c, r, cls="patch"):
        self.rec(cls, px(c), px(r), name)

    def light(self, x, y, height):
        self.rec("light", x, y, str(height))

    def enemy(self, cls, c, r, angle):
        self.rec(cls, px(c), px(r), str(angle))

    def ast(self, c, r, shape, dx=0, dy=0):
        self.rec("enemy_ast", px(c) + dx, px(r) + dy, str(shape))

    def write(self, name):
        lines = [str(len(self.recs))]
        for cls, x, y, p in self.recs:
            f = [cls, str(x), str(y)]
            if p is not None:
                f.append(p)
            lines.append("|".join(f))
        lines += ["".join(str(k) for k in row) for row in self.g]
        data = "\r\n".join(lines).encode("ascii")
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)

    def show(self):
        for r, row in enumerate(self.g):
            print("%3d " % r + "".join(" #.WX"[k] for k in row))


# ---------------------------------------------------------------- level 1 --
# Lights sit at the centres of 400 x 400 chunks: a chunk is lit only by the
# lights near its centre, so neighbouring lit chunks with centre lights of
# the same height meet without a seam. Rooms are laid out on that grid.
def chunk_light(L, u, v, height, dx=0, dy=0):
    L.light(400 * u + 200 + dx, 400 * v + 200 + dy, height)


def rungs(L, c, r0, r1):
    """A grille down cell column c, rows r0-r1: a pipe across the middle of
    each cell, solid where it is drawn; the upright twin of bars()."""
    for r in range(r0, r1 + 1):
        L.patch("pipeh", c, r, "patch3")
        L.rec("block", C * c + 25, C * r + 17 + 25, "50 16")


def pen(L, c0, r0, c1, r1):
    """A cage standing free in a room, cells c0-c1 by r0-r1: grilles all
    round, so that the drones inside can be shot and can shoot out from any
    side but never leave, and a lamp at each corner. The corners need no
    bar: the grilles' ends leave a gap there far narrower than a drone, and a
    drone pressed into a corner can still be hit across it."""
    bars(L, c0 + 1, c1 - 1, r0)
    bars(L, c0 + 1, c1 - 1, r1)
    rungs(L, c0, r0 + 1, r1 - 1)
    rungs(L, c1, r0 + 1, r1 - 1)
    for c, r in [(c0, r0), (c1, r0), (c0, r1), (c1, r1)]:
        L.patch("lamp", c, r)


# A station at the bottom (hangar, training room, gate hall), north through
# the gate into an asteroid field, and west across it to a dock. Each stretch
# gives the player something else to do: a fight among pillars, a caged pair
# that holds the door, a drone behind the door, one round its corner, one
# behind an island, a mine in a strait (shooting it sets it off, for its
# reward), the dock's guard. Most drones are in view before they can be shot
# at, and look away: the player sees what comes and starts each fight.
def level1():
    L = Level(64, 50)
    # Rock rim around the field; the station hull fills the lower part.
    L.fill(0, 0, 63, 1, 1)
    L.fill(0, 0, 1, 23, 1)
    L.fill(62, 0, 63, 23, 1)
    L.fill(0, 24, 63, 49, 3)

    # Hangar (chunks 0-1, rows 4-5).
    L.fill(1, 33, 14, 46, 2)
    L.fill(1, 33, 2, 34, 4)
    L.fill(13, 45, 14, 46, 4)
    L.fill(1, 45, 2, 46, 4)
    # Corridor A.
    L.fill(15, 37, 24, 39, 2)
    # Training room with pillars for cover.
    L.fill(25, 33, 38, 46, 2)
    L.fill(29, 36, 30, 37, 4)
    L.fill(33, 42, 34, 43, 4)
    L.fill(35, 36, 36, 37, 4)
    # Corridor B, lower than the pen's drones: the hall's wall hides them
    # until the ship is out in the open.
    L.fill(39, 39, 48, 41, 2)
    # Gate hall, its pen right in front of the gate, and the passage north
    # to the field. The pen's middle is on the border of two chunks, where
    # its light lights both alike.
    L.fill(49, 31, 61, 46, 2)
    L.fill(54, 24, 57, 30, 2)
    pen(L, 53, 34, 58, 38)
    L.fill(49, 45, 50, 46, 4)
    L.fill(60, 31, 61, 32, 4)
    # Raised ribs in the hull.
    L.fill(4, 28, 44, 29, 4)
    L.fill(18, 42, 21, 47, 4)
    L.fill(42, 42, 45, 47, 4)
    L.fill(59, 25, 61, 29, 4)
    L.fill(47, 25, 51, 29, 4)

    # Field: rock islands; two of them make a strait on the way west, and a
    # small one before them hides a drone.
    L.rows(40, 17, """
0110
1111
1111
0110
""")
    L.rows(41, 9, """
001100
011110
111111
111111
011110
001000
""")
    L.rows(25, 2, """
111111
011110
011100
001100
000100
""")
    L.rows(28, 12, """
00111100
01111110
11111111
01111110
""")
    L.rows(28, 20, """
00011000
01111110
11111111
11111111
""")
    L.rows(15, 16, """
000110
011111
111111
011100
""")
    L.rows(9, 9, """
011000
111110
111111
011110
001100
""")
    L.rows(56, 2, """
111111
011111
001111
000011
""")
    # Dock on the north rim, clear of the rock.
    L.fill(19, 3, 22, 6, 2)

    L.rec("light_level", -1, -1, "2")
    # Start on the hangar pad near the door, pointed at it.
    L.rec("info_start", 450, 1950)
    L.patch("pad", 8, 38)
    L.patch("hazard", 14, 37); L.patch("hazard", 14, 38); L.patch("hazard", 14, 39)
    L.patch("arrow", 11, 38); L.patch("arrow", 12, 38)
    L.patch("vent", 6, 34); L.patch("vent", 7, 34)
    L.patch("grate", 9, 44); L.patch("grate", 10, 44)
    L.patch("plate", 4, 43); L.patch("plate", 12, 35)
    L.patch("antenna", 1, 40)
    for c in (16, 18, 20, 22, 24):
        L.patch("pipeh", c, 37, "patch3")
    L.patch("arrow", 19, 38)

    # Training room.
    L.patch("grate", 26, 37); L.patch("grate", 26, 38); L.patch("grate", 26, 39)
    L.patch("plate", 31, 34); L.patch("plate", 36, 45); L.patch("vent", 25, 45)
    L.patch("hazard", 38, 39); L.patch("hazard", 38, 40); L.patch("hazard", 38, 41)
    L.patch("arrow", 41, 40); L.patch("arrow", 45, 40)
    for c in (40, 42, 44, 46, 48):
        L.patch("pipeh", c, 41, "patch3")

    # Gate hall. The gate closes the passage at the hall's north wall; a
    # pipe runs from each of the pen's top corners up to a gate post, lamps
    # stand by the posts and at the pen's corners, stripes under the pen.
    # Two lights alike, over the pen and over the gate, each on the border
    # of two chunks, light the four about that border alike and each other's
    # pair about theirs; the other borders lie under the stripes, at the
    # passage's mouth and in the hull.
    L.rec("mg", px(53), px(29), "4")
    L.rec("gate", px(53), px(29), "270 L door1")
    L.rec("trigger", C * 53, C * 34, "300 250 door1 enemy_drone<1")
    for c in (54, 55, 56, 57):
        L.patch("hazard", c, 31)
    for c in (53, 58):
        for r in (31, 32, 33):
            L.patch("pipev", c, r, "patch3")
    L.patch("lamp", 52, 31); L.patch("lamp", 59, 31)
    L.light(C * 53 + 25, C * 29 + 10, 12)
    L.light(C * 58 + 25, C * 29 + 10, 12)
    L.light(2800, 1800, 30)
    L.light(2800, 1400, 30)
    for c in range(52, 60):
        L.patch("hazard", c, 39)
    L.patch("grate", 50, 42); L.patch("grate", 51, 42); L.patch("vent", 60, 44)
    L.patch("plate", 56, 43); L.patch("plate", 52, 45)
    L.patch("arrow", 55, 26); L.patch("arrow", 56, 26)
    # Field decals and the dock.
    for c, r in [(43, 11), (27, 3), (30, 13), (17, 18), (11, 10), (58, 3), (33, 22)]:
        L.patch("crater", c, r)
    L.patch("pad", 20, 4)
    L.patch("lamp", 19, 3); L.patch("lamp", 22, 3); L.patch("lamp", 19, 6); L.patch("lamp", 22, 6)
    L.rec("exit", 1000, 200, "100 100")

    # Station: hangar, corridor A, training room, corridor B, hall, passage.
    for u, v in [(0, 4), (1, 4), (0, 5), (1, 5), (2, 4), (3, 4), (4, 4), (3, 5), (4, 5),
                 (5, 4), (6, 4), (7, 4), (6, 5), (7, 5), (6, 3), (7, 3)]:
        chunk_light(L, u, v, 45)
    # Field: the dock and the islands.
    for u, v in [(2, 0), (5, 1), (3, 0), (2, 2), (1, 1), (7, 0), (4, 2), (3, 1)]:
        chunk_light(L, u, v, 60)
    L.patch("lamp", 19, 37); L.patch("lamp", 43, 39)

    # Hangar is safe. Training room: two drones among the pillars, looking away.
    L.enemy("enemy_drone", 26, 34, facing(90))
    L.enemy("enemy_drone", 37, 44, facing(270))
    # The pen: two drones keep the gate shut, looking away from the hall's
    # door, so that the player picks the fight, one deep in the pen.
    L.rec("enemy_drone", 2760, 1790, facing(0))
    L.rec("enemy_drone", 2860, 1860, facing(0))
    # Behind the gate a drone waits in the passage, its back to the gate: in
    # view while the gate opens. Field: drones out of sight round the corner
    # of the door and behind the small island, a mine in the strait, a drone
    # beyond the dock, asteroids, and a hunter in the far north-east corner,
    # out of sight of the way to the dock: a new ship cannot outlast one at
    # close range, so fighting it is the player's choice.
    L.rec("enemy_drone", 2800, 1350, facing(90))
    L.rec("enemy_drone", 2550, 1150, facing(180))
    L.enemy("enemy_drone", 38, 19, facing(180))
    L.rec("enemy_mine", px(29), px(17))
    L.enemy("enemy_drone", 17, 7, facing(180))
    for c, r, s in [(59, 19, 5), (49, 15, 2), (58, 15, 4), (51, 7, 3), (38, 13, 6),
                    (27, 8, 7), (24, 21, 5), (13, 17, 3), (6, 14, 2),
                    (13, 7, 4), (8, 21, 6), (39, 4, 5), (46, 16, 5), (14, 2, 5)]:
        L.ast(c, r, s)
    L.enemy("enemy_hunter", 60, 8, facing(90))
    return L


# ---------------------------------------------------------------- level 2 --
# A self-scrolling run upward, one screen wide, each stretch with its own
# task: a launch bay, a rock canyon, a hall whose gate is held shut by drones
# caged at its foot, a gallery with a turret in an alcove, a spy's field, a
# room round a turret bunker, and the exit across the top. Stretches are
# drawn with ' ' space, '#' rock, '.' deck, 'W' hull and 'X' raised hull, and
# place their objects by cells counted from their own top row. Rock islands
# widen downward and have flat undersides, so that the rising bottom of the
# screen can always push a ship out sideways from under them.
LEVEL2_KINDS = {" ": "0", "#": "1", ".": "2", "W": "3", "X": "4"}
LEVEL2_SPEED = 44  # pixels a second
# Drones tucked behind an island sit this far above its top cell, clear of the rock.
TUCK = -2


def bars(L, c0, c1, r):
    """A grille along cell row r, columns c0-c1: a pipe down the middle of
    each cell, solid where it is drawn. Shots pass between the pipes; nothing
    as wide as a drone or a spy does."""
    for c in range(c0, c1 + 1):
        L.patch("pipev", c, r, "patch3")
        L.rec("block", C * c + 17 + 25, C * r + 25, "16 50")


def at(c, r, dx=0, dy=0):
    """Pixel position in cell (c, r), the centre by default."""
    return px(c) + dx, px(r) + dy


EXIT_ROWS = """
##            ##
##            ##
###          ###
##            ##
##            ##
###          ###
"""


def exit_stretch(L, r0):
    L.rec("exit", 0, 0, "800 200")
    L.patch("crater", 4, r0 + 1); L.patch("crater", 11, r0 + 4)


BUNKER_ROWS = """
WWW...    ...WWW
WW............WW
WW............WW
WW............WW
WW............WW
WW....XXXX....WW
WW...XXXXXX...WW
WW............WW
WWW...    ...WWW
"""


def bunker_room(L, r0):
    # The turret stands on the bunker, whose broad top hides it from below
    # until a ship is nearly level with it; a drone waits at the far door and
    # one beside the bunker, turned away.
    L.rec("enemy_turret", 400, C * (r0 + 5) - 35, facing(270))
    L.enemy("enemy_drone", 12, r0 + 2, facing(270))
    L.enemy("enemy_drone", 12, r0 + 4, facing(90))
    for c in (6, 7, 8, 9):
        L.patch("hazard", c, r0); L.patch("hazard", c, r0 + 8)
    L.patch("vent", 3, r0 + 2); L.patch("vent", 12, r0 + 7)
    L.patch("grate", 2, r0 + 5); L.patch("grate", 13, r0 + 5)
    L.patch("lamp", 2, r0 + 1); L.patch("lamp", 13, r0 + 1); L.patch("antenna", 13, r0 + 7)


SPY_ROWS = """
###          ###
#              #
##            ##
##       ##   ##
##      ####  ##
###          ###
##            ##
#   ##         #
#  ####        #
###          ###
##            ##
"""


def spy_field(L, r0):
    # A spy with a mine near it to fetch and throw, and a drone tucked
    # behind each island, turned away: in sight over the rock well before a
    # shot can reach it round the rock.
    L.rec("enemy_drone", *at(4, r0 + 6, 0, TUCK), facing(90))
    L.enemy("enemy_spy", 10, r0 + 7, facing(270))
    L.rec("enemy_mine", *at(7, r0 + 6))
    L.rec("enemy_drone", *at(10, r0 + 2, 0, TUCK), facing(90))
    L.rec("enemy_ast", *at(11, r0 + 1), "5")
    L.rec("enemy_ast", *at(11, r0 + 10), "2")
    L.rec("enemy_ast", *at(11, r0 + 8), "3")
    L.patch("crater", 12, r0 + 6); L.patch("crater", 4, r0 + 4)


GALLERY_ROWS = """
###          ###
###          ###
###         ####
###          ###
#            ###
#            ###
######       ###
###          ###
###          ###
###          ###
###          ###
"""


def gallery(L, r0):
    # The turret sits in an alcove above a long ledge: it has a clear shot
    # only at a ship nearly level with it, well inside the screen.
    L.rec("enemy_turret", 100, C * (r0 + 5), facing(315))
    L.patch("crater", 6, r0 + 2); L.patch("crater", 9, r0 + 7)


HALL_ROWS = """
WWW...    ...WWW
WW............WW
WW............WW
WW............WW
WW............WW
WWWWWW....WWWWWW
WW...W....W...WW
WW...W....W...WW
WW...W....W...WW
WW............WW
WW............WW
WW............WW
WW............WW
WW............WW
WWW...    ...WWW
"""


def gate_hall(L, r0):
    # The gate is two halves; each opens when the drones caged below it at
    # its side are dead. The cages are lit, a pipe runs from each up the wall
    # to its half's post, and stripes mark the gate line.
    g = r0 + 2
    L.rec("mg", px(1), px(g), "12")
    L.rec("gate", px(1), px(g), "370 L gate_left")
    L.rec("gate", px(14), px(g), "370 R gate_right")
    for c in range(2, 14):
        L.patch("hazard", c, g + 1)
    bars(L, 2, 4, g + 6)
    bars(L, 11, 13, g + 6)
    L.rec("trigger", C * 2, C * (g + 4), "150 150 gate_left enemy_drone<1")
    L.rec("trigger", C * 11, C * (g + 4), "150 150 gate_right enemy_drone<1")
    # Each drone stands over a gap of the grille, so that a bomb sent
    # straight up reaches it.
    L.rec("enemy_drone", 150, C * (g + 5), facing(270))
    L.rec("enemy_drone", 200, C * (g + 5), facing(270))
    L.rec("enemy_drone", 650, C * (g + 5), facing(270))
    L.light(175, C * (g + 5), 30)
    L.light(625, C * (g + 5), 30)
    for c in (2, 13):
        L.patch("pipev", c, g + 2, "patch3"); L.patch("pipev", c, g + 1, "patch3")
    L.patch("lamp", 3, g + 3); L.patch("lamp", 12, g + 3)
    # Below the cages: a drone on the floor, stripes at the door.
    L.patch("plate", 7, g + 9); L.patch("grate", 8, g + 11); L.patch("vent", 3, g + 10)
    L.rec("enemy_drone", *at(8, g + 8, -25), facing(270))
    for c in (6, 7, 8, 9):
        L.patch("hazard", c, r0 + 14)


CANYON_ROWS = """
###          ###
##            ##
##      ##    ##
##     ####   ##
##    ######  ##
##            ##
###          ###
#              #
##  ##        ##
##  ##        ##
##            ##
###          ###
##            ##
"""


def canyon(L, r0):
    # Drones between two islands and two asteroids: the first tucked behind
    # the small island, turned away, in sight over it from the launch bay; the
    # second at the top of the first screen.
    L.rec("enemy_drone", *at(4, r0 + 7, 0, 2 * TUCK), facing(90))
    L.enemy("enemy_drone", 4, r0 + 1, facing(270))
    L.ast(10, r0 + 7, 4)
    L.ast(11, r0 + 1, 5)
    L.patch("crater", 8, r0 + 9); L.patch("crater", 3, r0 + 6)


BAY_ROWS = """
WWW...    ...WWW
WW............WW
WW............WW
WW............WW
WW............WW
WW............WW
WW............WW
WWWWWWWWWWWWWWWW
"""


def launch_bay(L, r0):
    # Safe: the pad, stripes at the mouth, pipes on the walls.
    L.rec("info_start", 400, C * (r0 + 5))
    L.patch("pad", 7, r0 + 4)
    for c in (6, 7, 8, 9):
        L.patch("hazard", c, r0)
    L.patch("grate", 3, r0 + 5); L.patch("grate", 12, r0 + 5); L.patch("vent", 3, r0 + 2)
    L.patch("vent", 12, r0 + 2); L.patch("plate", 5, r0 + 3); L.patch("plate", 10, r0 + 6)
    for r in range(r0 + 1, r0 + 7, 2):
        L.patch("pipev", 1, r, "patch3"); L.patch("pipev", 14, r, "patch3")


# Top to bottom, as the map is drawn; flown from the bottom.
LEVEL2_STRETCHES = [
    (EXIT_ROWS, exit_stretch), (BUNKER_ROWS, bunker_room), (SPY_ROWS, spy_field), (GALLERY_ROWS, gallery),
    (HALL_ROWS, gate_hall), (CANYON_ROWS, canyon), (BAY_ROWS, launch_bay),
]


def level2():
    rows, tops = [], []
    for text, _ in LEVEL2_STRETCHES:
        tops.append(len(rows))
        rows += text.strip("\n").split("\n")
    assert all(len(r) == 16 for r in rows), [i for i, r in enumerate(rows) if len(r) != 16]
    L = Level(16, len(rows))
    L.rows(0, 0, "\n".join("".join(LEVEL2_KINDS[ch] for ch in r) for r in rows))
    L.rec("light_level", -2, -1, "3")
    L.rec("scroll", 0, C * L.h - 600, "0 -%d" % LEVEL2_SPEED)
    for v in range((L.h * C + 399) // 400):  # every chunk the map reaches into
        chunk_light(L, 0, v, 50)
        chunk_light(L, 1, v, 50)
    for (_, place), r0 in zip(LEVEL2_STRETCHES, tops):
        place(L, r0)
    return L


# ---------------------------------------------------------------- level 3 --
# A fortress. Out of the start through a rock band held by hunters, north
# through gate 1 into the arsenal (spies, mines), the two galleries of the
# garrison (drones, with turrets set in the walls), through gate 2 into the
# boss's hall, and out of its west wall along the exit wing, past a last
# turret, to gate 3, which opens when the boss is dead, and the exit room.
# Each gate waits on the ships of the rooms before it, never on a turret or a
# rock: bombs cannot hurt those. Every ship a gate waits on starts at a lit
# post (hold_post) like the gate's own posts, so that what holds a gate reads
# at a glance.
def gate(L, c, r, n, name, anchor=None):
    """A gate frame of n middle cells right of column c and a gate sliding
    over them from the left. By default the gate starts in the left post and
    its open stub hides there; anchored at a door cell, the stub stays in the
    door and narrows it to 50 n - 60 pixels."""
    L.rec("mg", px(c), px(r), str(n))
    a = c if anchor is None else anchor
    L.rec("gate", px(a), px(r), "%d L %s" % (50 * (c + n + 1 - a) + 20, name))


def hold_post(L, c, r, pad=False):
    """Marks where a ship that holds a gate shut waits: a lamp at each corner
    of the three by three cells round it, like the lamps at the gates'
    doors; out in space a deck pad under it."""
    if pad:
        L.fill(c - 1, r - 1, c + 1, r + 1, 2)
    for dc, dr in [(-1, -1), (1, -1), (-1, 1), (1, 1)]:
        L.patch("lamp", c + dc, r + dr)


def level3():
    L = Level(48, 64)
    L.fill(0, 0, 47, 48, 3)
    # Space band with a rock rim.
    L.fill(0, 49, 47, 63, 0)
    L.fill(0, 49, 1, 63, 1)
    L.fill(46, 49, 47, 63, 1)
    L.fill(0, 62, 47, 63, 1)

    # The exit wing, west of the hall: a short corridor out of the middle of
    # the hall's west wall under a turret's niche, gate 3's shaft up from its
    # far end, three cells wide, and the exit room above: the pad lies just
    # past the last fight. The niche opens down, so its walls hide the
    # turret from the hall, the shaft and the room.
    L.fill(6, 11, 16, 13, 2)
    L.fill(11, 9, 12, 10, 2)
    L.fill(6, 9, 8, 10, 2)
    L.fill(3, 3, 9, 8, 2)
    # The hall, twenty cells tall: room to circle the boss at a distance. Its
    # door south is three cells wide and gate 2's stub keeps it narrower
    # than the boss.
    L.fill(17, 3, 46, 22, 2)
    L.fill(42, 23, 44, 24, 2)
    # Upper gallery, the turn at its west end, lower gallery.
    L.fill(17, 25, 46, 29, 2)
    L.fill(17, 30, 20, 32, 2)
    L.fill(17, 33, 34, 37, 2)
    # Door down into the arsenal, the arsenal, gate 1's passage.
    L.fill(31, 38, 34, 39, 2)
    L.fill(29, 40, 46, 46, 2)
    L.fill(30, 47, 33, 48, 2)
    # Turret niches, two cells wide and deep: the walls beside a turret keep
    # it out of sight of anything it could not see on screen.
    niches = [(27, 30), (33, 30)]
    for c, r in niches:
        L.fill(c, r, c + 1, r + 1, 2)
    # Pillars in the hall's corners, cover to duck behind; its middle is left
    # open to fight the boss in.
    for c, r in [(21, 7), (41, 7), (21, 17), (41, 17)]:
        L.fill(c, r, c + 1, r + 1, 4)
    # Ribs in the outer hull.
    L.fill(2, 17, 13, 18, 4)
    L.fill(2, 24, 13, 25, 4)
    L.fill(2, 34, 13, 35, 4)
    L.fill(2, 42, 25, 43, 4)

    # Rock in the band: outcrops from the rim and islands.
    L.rows(8, 55, """
00110000
01111000
11111100
01111110
00111100
00011000
""")
    L.rows(20, 50, """
0011000
0111100
0111110
0011100
""")
    L.rows(27, 56, """
00011000
00111110
01111111
""")
    L.rows(2, 49, """
1100
1000
""")
    L.rows(42, 55, """
0011
0111
0011
""")
    # Start platform.
    L.fill(3, 57, 6, 60, 2)

    L.rec("light_level", -1, -2, "3")
    L.rec("info_start", 250, 2950)
    L.patch("pad", 4, 58)
    L.patch("lamp", 3, 57); L.patch("lamp", 6, 57); L.patch("lamp", 3, 60); L.patch("lamp", 6, 60)
    for c, r in [(10, 57), (22, 51), (30, 58), (12, 56)]:
        L.patch("crater", c, r)

    # Gates and their triggers. Each waits on every ship of its kind in the
    # fortress: with the gates open any of them could follow the ship
    # anywhere, and one that left a smaller zone alive would open its gate.
    gate(L, 29, 47, 4, "gate1")
    L.rec("trigger", 0, 0, "2400 3200 gate1 enemy_hunter<1")
    gate(L, 41, 23, 3, "gate2", anchor=42)
    L.rec("trigger", 0, 0, "2400 3200 gate2 enemy_drone<1")
    gate(L, 5, 9, 3, "gate3")
    L.rec("trigger", 0, 0, "2400 3200 gate3 enemy_boss<1")
    for c in (30, 31, 32, 33):
        L.patch("hazard", c, 46)
    for c in (42, 43, 44):
        L.patch("hazard", c, 22); L.patch("hazard", c, 25)
    for c in (6, 7, 8):
        L.patch("hazard", c, 11)
    # A lamp each side of every door, where the ship comes up to it: the
    # lamps of the posts of the ships that hold the gates (hold_post). Gate 1
    # has an apron in the band with its lamps, a pad like the hunters'.
    for c, r in [(29, 46), (34, 46), (41, 25), (45, 25), (5, 11), (9, 11), (29, 49), (34, 49)]:
        L.patch("lamp", c, r)
    L.fill(29, 49, 34, 49, 2)

    # Exit room.
    L.patch("pad", 6, 6)
    L.patch("lamp", 3, 3); L.patch("lamp", 9, 8); L.patch("antenna", 9, 3)
    L.rec("exit", 300, 300, "100 100")
    # Hall details.
    for c, r in [(18, 4), (45, 4), (18, 21), (45, 21)]:
        L.patch("vent", c, r)
    for c, r in [(26, 12), (37, 12), (31, 6), (31, 19)]:
        L.patch("grate", c, r)
    for c in range(18, 46, 3):
        L.patch("pipeh", c, 3, "patch3")

    # Lights: the band, the arsenal, the galleries, the hall, the exit room.
    for u, v in [(0, 7), (0, 6), (1, 7), (2, 6), (3, 6), (3, 7), (4, 7), (4, 6)]:
        chunk_light(L, u, v, 60)
    for u, v in [(3, 5), (4, 5), (5, 5), (2, 4), (3, 4), (4, 4), (2, 3), (3, 3), (4, 3), (5, 3)]:
        chunk_light(L, u, v, 45)
    for u in (2, 3, 4, 5):
        for v in (1, 2):
            chunk_light(L, u, v, 45)
    for u, v in [(2, 0), (3, 0), (4, 0), (5, 0), (0, 0), (1, 0), (0, 1), (1, 1)]:
        chunk_light(L, u, v, 45)

    # Band: three hunters among asteroids and mines. The first is in sight of
    # the start and faces it; the second waits tucked between the big island
    # and the fortress wall, turned to the wall: in sight over the rock all
    # the way along the island before a shot can reach it round the rock;
    # the last, on the way to gate 1 and facing the gate, is fought where
    # the gate is near.
    for c, r, a in [(14, 52, 0), (32, 53, 90)]:
        L.enemy("enemy_hunter", c, r, a)
        hold_post(L, c, r, pad=True)
    L.rec("enemy_hunter", 1290, 2495, "90")
    hold_post(L, 26, 49)
    for c, r, sh in [(10, 52, 5), (15, 60, 2), (21, 60, 3), (29, 52, 5), (32, 60, 4),
                     (38, 53, 5), (43, 52, 6), (16, 51, 7)]:
        L.ast(c, r, sh)
    L.rec("enemy_mine", px(25), px(58))
    # Arsenal: a spy among stored mines, at the door the ship comes in by.
    L.enemy("enemy_spy", 35, 45, 90)
    for c, r in [(33, 41), (37, 44)]:
        L.rec("enemy_mine", px(c), px(r))
    # Galleries: the garrison of drones; the upper one under two turrets
    # set in its south wall.
    for c, r in niches:
        L.rec("enemy_turret", C * c + 50, C * r + 50, "90")
    for c, r, a in [(30, 35, 180), (24, 34, 0), (19, 36, 90), (23, 27, 0), (33, 26, 180), (43, 28, 90)]:
        L.enemy("enemy_drone", c, r, a)
        hold_post(L, c, r)
    # Hall: the boss in its middle, turned from the door: the fight starts
    # once the ship is well inside, with room all round to circle it. A mine
    # drifts inside the door, in sight while gate 2 opens, to be dealt with
    # before the boss.
    L.enemy("enemy_boss", 31, 12, 90)
    hold_post(L, 31, 12)
    L.rec("enemy_mine", px(39), px(21))
    # The exit wing: a turret over the corridor, the last fight on the way
    # to the pad.
    L.rec("enemy_turret", C * 11 + 50, C * 9 + 50, "270")
    return L


LEVELS = {"1.smf": level1, "2.smf": level2, "3.smf": level3}

if __name__ == "__main__":
    for name, make in LEVELS.items():
        lv = make()
        if "-v" in sys.argv:
            lv.show()
        lv.write(name)
