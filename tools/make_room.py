#!/usr/bin/env python3
"""Writes the room's timelines into the asset library: the play screen with its 39 frames
(every view's children, the bar, the overlays), and the scene clips built from the art
parts of the other library files (doors, boards, locks, placements, reveals, pick-ups, the
bar's items). The pictures themselves are authored in the room_*.json files by view family;
this tool only arranges them in time and place.

    tools/make_room.py           write assets/library/room_screen.json and room_scenes.json
    tools/make_room.py --check   exit 1 when the committed files differ from what it writes
"""
import json
import os
import sys

LIB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "library")

# ---- the views --------------------------------------------------------------------------

WALLS = ["main", "f1", "f2", "f3"]
INSPECTION = ["f19", "f20", "f23", "f27", "f30", "f34"]


def frame_of(label):
    return 2 if label == "main" else int(label[1:]) + 2


LABELS = ["main"] + ["f%d" % n for n in range(1, 38)]

# Hotspots: wall, name, [x, y, w, h] on the wall.
HOTSPOTS = [
    ("main", "mv1", [70, 90, 110, 110]), ("main", "mv2", [200, 60, 110, 90]),
    ("main", "mv3", [190, 230, 130, 100]), ("main", "mv4", [490, 70, 110, 90]),
    ("main", "mv5", [620, 60, 110, 110]), ("main", "mv6", [345, 50, 120, 280]),
    ("f1", "mv7", [70, 210, 120, 120]), ("f1", "mv8", [70, 60, 120, 110]),
    ("f1", "mv9", [215, 70, 110, 80]), ("f1", "mv10", [350, 95, 110, 55]),
    ("f1", "mv11", [485, 60, 120, 270]), ("f1", "mv12", [215, 250, 110, 80]),
    ("f1", "mv13", [620, 210, 110, 120]),
    ("f2", "mv14", [70, 230, 90, 100]), ("f2", "mv15", [185, 60, 100, 100]),
    ("f2", "mv16", [300, 220, 100, 110]), ("f2", "mv17", [425, 200, 120, 130]),
    ("f2", "mv18", [420, 60, 140, 90]), ("f2", "mv19", [575, 230, 120, 100]),
    ("f2", "mv20", [600, 80, 130, 80]),
    ("f3", "mv21", [70, 70, 120, 90]), ("f3", "mv22", [70, 220, 120, 110]),
    ("f3", "mv23", [215, 60, 100, 100]), ("f3", "mv24", [205, 224, 130, 110]),
    ("f3", "mv25", [350, 70, 120, 110]), ("f3", "mv26", [490, 218, 140, 116]),
    ("f3", "mv27", [520, 70, 140, 90]),
]

CENTRE = (400, 200)  # where a close-up's scene clip stands

# ---- the collectibles: id -> (target scale, target x, target y; None: where it stands) ----

PICKUPS = {
    "key1": (2.8, 1, -1), "polygon1": (3, 0, -3), "polygon2": (4, None, None),
    "square1": (3.5, -14, -6), "square2": (2.7, -29, 4), "square3": (2.3, -33, 8),
    "letter1": (2.3, 28, -9), "letter2": (1.5, 317, 211), "letter3": (2.2, 0, 0),
    "ziboicon1": (2.1, 10, 1), "ziboicon2": (2.2, -6, 0), "ziboicon3": (2.3, -2, -1),
    "symbol1": (2.5, 30, -8), "symbol2": (2.3, -33, -21), "symbol3": (2, 7, -10),
    "circle1": (2.6, 320, 225), "box1": (2, 0, 3), "paper1": (2.3, -33, -21),
    "paper2": (2.5, 5, 3), "paper3": (2.3, -2, 6), "paper4": (2, 335, 215),
    "wheel1": (2.3, 3, 0), "wheel2": (2.8, -45, 39), "book1": (1.7, 314, 207),
    "round1": (2.6, None, None), "round2": (3, 0, 0), "round3": (2.5, 4, 0),
    "crayons": (2.8, -1, 2),
}
GROWN = 84.0  # units across a collectible's picture at the end of its grow move
ART = 60.0    # units across an object's picture as drawn

# The five collectibles that lie in a view of the play screen itself: where their picture
# lies in the view.
SCREEN_PICKUPS = {"f6": ("polygon2", 430, 290), "f11": ("letter2", 470, 285),
                  "f17": ("circle1", 470, 250), "f22": ("book1", 520, 250),
                  "f33": ("paper4", 480, 270)}

# ---- doors: number -> class, view, host (None: in the view itself), item, kind, frames
# (opening end, open, closing end = last - 1, last), hinge

DOORS = {
    1: ("Symbol7copy_342", "f4", None, "key1", "tap", (7, 8, 14, 15), "left"),
    2: ("Symbol11_343", "f5", None, "polygon1", "item", (7, 8, 13, 14), "right"),
    3: ("Symbol19_356", "f7", "Symbol20_347", "square1", "self", (11, 12, 20, 21), "left"),
    4: ("Symbol36_362", "f9", None, "square2", "self", (9, 10, 19, 20), "left"),
    5: ("Symbol49copy_372", "f12", None, "letter3", "tap", (7, 8, 14, 15), "right"),
    6: ("Symbol50_383", "f13", "Symbol54_374", "square3", "self", (8, 9, 16, 17), "up"),
    7: ("Symbol60copy_390", "f14", "Symbol63_384", "ziboicon1", "self", (7, 8, 12, 13), "right"),
    8: ("Symbol76_396", "f16", "Symbol77_391", "symbol1", "self", (9, 10, 19, 20), "left"),
    9: ("Symbol82_402", "f18", "Symbol174_398", "box1", "self", (9, 10, 18, 19), "left"),
    10: ("Symbol89copy_419", "f21", "Symbol92copy_415", "wheel1", "self", (6, 7, 11, 12), "left"),
    11: ("fjgkgkjhl_434", "f24", "jglkhjl_428", "symbol3", "self", (8, 9, 17, 18), "up"),
    12: ("bjhljh_441", "f25", "dhg_435", "ziboicon2", "self", (7, 8, 13, 14), "up"),
    13: ("Symbol116_442", "f26", None, "paper2", "tap", (7, 8, 14, 15), "left"),
    14: ("bjljlhl_451", "f28", "hlhk_447", "round1", "self", (8, 9, 15, 16), "up"),
    15: ("jhcopy_459", "f31", "dzgxg_455", "round2", "self", (8, 9, 14, 15), "up"),
    16: ("Symbol130copy2_460", "f32", None, "crayons", "tap", (9, 10, 16, 17), "drawer"),
    17: ("bkjgkj_493", "f35", "gjf_491", "round3", "self", (8, 9, 15, 16), "right"),
    18: ("Symbol153_500", "f36", "Symbol155_494", "ziboicon3", "self", (7, 8, 16, 17), "right"),
}
HANDLES = {1: "Move1", 5: "Move3", 13: "Move4", 16: "Move6"}
OPENING = [-110, -80, 220, 160]  # a door's opening in its own coordinates

# ---- placements: class -> (object art, frames, extra children)

PLACEMENTS = {
    "Symbol33_350": ("polygon1", 17), "Symbol34_353": ("polygon2", 17),
    "Symbol56_377": ("letter1", 16), "Symbol59_381": ("letter2", 16),
    "Symbol58_379": ("letter3", 16), "Symbol70_389": ("square1", 16),
    "Symbol71_388": ("square2", 16), "Symbol72_387": ("square3", 16),
    "k_431": ("wheel1", 16), "bl_433": ("wheel2", 16), "gk_438": ("symbol1", 16),
    "l_440": ("symbol2", 16), "jl_439": ("symbol3", 16), "Symbol161_499": ("round1", 16),
    "Symbol160_498": ("round2", 16), "Symbol159_497": ("round3", 16),
    "vhj_504": ("ziboicon1", 16), "fcgj_508": ("ziboicon2", 16), "gj_509": ("ziboicon3", 16),
    "Symbol177_401": ("circle1", 14), "cgjgj_404": ("box1", 9), "Symbol97_422": ("book1", 19),
    "Symbol84copy_413": ("paper1", 24), "Symbol84_444": ("paper2", 24),
    "Symbol1copy9_453": ("paper3", 22), "fjhkjgk_463": ("crayons", 19),
    "hjlhl_473": ("paper4", 18),
}

# Boards: class -> (view, frames, [(box, placement class, x)], what frame 2 holds,
# extra art child "box")
BOARDS = {
    "Symbol20_347": ("f7", 2, [("box2", "Symbol33_350", -60), ("box3", "Symbol34_353", 60)],
                     "Symbol19_356", True),
    "Symbol54_374": ("f13", 2, [("box2", "Symbol56_377", -85), ("box3", "Symbol59_381", 0),
                                ("box4", "Symbol58_379", 85)], "Symbol50_383", False),
    "Symbol63_384": ("f14", 2, [("box4", "Symbol70_389", -85), ("box3", "Symbol71_388", 0),
                                ("box2", "Symbol72_387", 85)], "Symbol60copy_390", False),
    "Symbol174_398": ("f18", 2, [("box2", "Symbol177_401", 0)], "Symbol82_402", True),
    "Symbol85copy2_403": ("f19", 2, [("box2", "cgjgj_404", 0)], "Symbol86_406", False),
    "sfcopy_421": ("f23", 2, [("box2", "Symbol97_422", 0)], "SDSDScopy_424", False),
    "jglkhjl_428": ("f24", 2, [("box2", "k_431", -60), ("box3", "bl_433", 60)],
                    "fjgkgkjhl_434", False),
    "dhg_435": ("f25", 2, [("box2", "gk_438", -85), ("box3", "l_440", 0),
                           ("box4", "jl_439", 85)], "bjhljh_441", False),
    "Symbol155_494": ("f36", 2, [("box2", "Symbol159_497", -85), ("box3", "Symbol160_498", 0),
                                 ("box4", "Symbol161_499", 85)], "Symbol153_500", False),
    "IconBoard_f37": ("f37", 1, [("box2", "vhj_504", -85), ("box3", "fcgj_508", 0),
                                 ("box4", "gj_509", 85)], None, False),
    "PaperBoard_f20": ("f20", 1, [("box2", "Symbol84copy_413", 0)], None, False),
    "PaperBoard_f27": ("f27", 1, [("box2", "Symbol84_444", 0)], None, False),
}

# Boards whose slots take any of their objects, the first free slot first: the objects in the
# order of the slots. Every slot of such a board is drawn alike and holds a picture of each of
# the objects, named like its bar item; the slot shows the one dropped there (the store says
# which), and the one it is named after until then.
FIRST_FREE = {"jglkhjl_428": ["wheel1", "wheel2"], "dhg_435": ["symbol1", "symbol2", "symbol3"],
              "IconBoard_f37": ["ziboicon1", "ziboicon2", "ziboicon3"]}


def slot_objects(item):
    """The objects that may come into the slot named after `item`, or None: only that one."""
    for objects in FIRST_FREE.values():
        if item in objects:
            return objects
    return None


def slot_picture(item):
    """What a first-free slot shows: each object that may come, the slot's own in sight."""
    bar_name = {art: name for name, art in BAR}
    return clip(1, [[span("Art_" + o, 1, 1, bar_name[o], **({} if o == item else
                                                            {"visible": False}))]
                    for o in slot_objects(item)])


def object_picture(item):
    """The symbol that pictures an object placed in its slot."""
    return ("Slot_" if slot_objects(item) else "Art_") + item


# Locks: class -> (view, wheels, door in frame 2)
LOCKS = {
    "Symbol77_391": ("f16", 5, "Symbol76_396"), "Symbol92copy_415": ("f21", 3, "Symbol89copy_419"),
    "hlhk_447": ("f28", 2, "bjljlhl_451"), "dzgxg_455": ("f31", 3, "jhcopy_459"),
    "gjf_491": ("f35", 4, "bkjgkj_493"),
}
WHEEL_FRAMES = 12

# One-way reveals: class -> (opening end, open frame, last frame, handle, items with their
# places, cover motion)
REVEALS = {
    "Symbol123_452": (10, 11, 11, "Move5", [("paper3", 0, 25)], "slide"),
    "Symbol45copy3_364": (33, 34, 35, "Move2", [("letter1", 0, 25)], "left"),
    "Symbol86_406": (6, 7, 7, None, [("symbol2", -45, 25), ("paper1", 45, 25)], "up"),
    "SDSDScopy_424": (92, 93, 93, None, [("wheel2", 0, 20)], "book"),
}
REVEAL_COVER = {"Symbol123_452": "Symbol123_452_cover", "Symbol45copy3_364":
                "Symbol45copy3_364_cover", "Symbol86_406": "Symbol86_406_lid",
                "SDSDScopy_424": "SDSDScopy_424_cover"}

# The bar's items in catalogue order: name -> (object art, used look or None)
BAR = [("Key1", "key1"), ("Polygon1", "polygon1"), ("Polygon2", "polygon2"),
       ("Square1", "square1"), ("Square2", "square2"), ("Square3", "square3"),
       ("Letter1", "letter1"), ("Letter2", "letter2"), ("Letter3", "letter3"),
       ("Ziboicon1", "ziboicon1"), ("Ziboicon2", "ziboicon2"), ("Ziboicon3", "ziboicon3"),
       ("Symbol1", "symbol1"), ("Symbol2", "symbol2"), ("Symbol3", "symbol3"),
       ("Circle1", "circle1"), ("Box1", "box1"), ("Paper1", "paper1"), ("Paper2", "paper2"),
       ("Paper3", "paper3"), ("Paper4", "paper4"), ("Wheel1", "wheel1"), ("Wheel2", "wheel2"),
       ("Book1", "book1"), ("Round1", "round1"), ("Round2", "round2"), ("Round3", "round3"),
       ("Crayons", "crayons"), ("Colorclue", None)]
USED_LOOK = {"Box1": "Art_box1_open", "Paper1": "Art_paper1_open", "Book1": "Art_book1_open",
             "Paper3": "Art_paper3_open"}
BAR_X, BAR_Y = 150, 410  # where the bar stands (refInvMc)
# A slot's frame spans y 10 to 62 of the bar, 88 wide, while the held items stand on y 30: an
# item's picture is drawn this much smaller than the room's, this much lower.
BAR_ART_SCALE, BAR_ART_Y = 0.78, 6

# ---- helpers ----------------------------------------------------------------------------


def span(symbol, frm, to, name=None, **place):
    s = {"from": frm, "to": to, "symbol": symbol}
    if name:
        s["name"] = name
    for k, v in place.items():
        s[k] = round(v, 4) if isinstance(v, float) else v
    return s


def tap_area(name, rect, frm, to):
    x, y, w, h = rect
    return span("TapArea", frm, to, name, x=x, y=y, sx=w / 100.0, sy=h / 100.0)


def touch_pad(frm, to, half):
    """An invisible square that makes an object take a touch anywhere on it, holes and all."""
    return {"from": frm, "to": to, "shape": [
        {"rect": [-half, -half, 2 * half, 2 * half], "fill": "#ffffff", "alpha": 0}]}


def clip(frames, layers, labels=None, **extra):
    c = {"frames": frames}
    if labels:
        c["labels"] = labels
    c.update(extra)
    c["layers"] = [l for l in layers if l]
    return c


def pack(spans_by_frame):
    """Lays one-frame spans out in as few layers as they need."""
    layers = []
    for frame in sorted(spans_by_frame):
        for i, s in enumerate(spans_by_frame[frame]):
            while len(layers) <= i:
                layers.append([])
            layers[i].append(s)
    return layers


SMALLEST = 30.0  # units across a collectible's picture where it lies, so that it is found


def pick_scale(item):
    return max(GROWN / PICKUPS[item][0], SMALLEST) / ART


# ---- scene clips ------------------------------------------------------------------------


def leaf_keys(hinge, t):
    """Placement of a leaf t of the way open (0 closed, 1 open)."""
    if hinge == "left":
        return {"x": -110, "sx": 1 - 1.25 * t}
    if hinge == "right":
        return {"x": 110, "sx": 1 - 1.25 * t}
    if hinge == "up":
        return {"y": -80, "sy": 1 - 1.2 * t}
    return {"y": 120 * t, "sx": 1 + 0.1 * t, "sy": 1 - 0.5 * t}  # drawer


def close_area(hinge):
    return {"left": [-172, -84, 80, 168], "right": [92, -84, 80, 168],
            "up": [-114, -118, 228, 56], "drawer": [-122, 78, 244, 84]}[hinge]


def tween_span(symbol, last, stops, hinge, name=None):
    """A span over 1..last whose placement follows `stops`: (frame, openness)."""
    first = leaf_keys(hinge, stops[0][1])
    s = span(symbol, 1, last, name, **first)
    s["tween"] = True
    s["keys"] = [dict({"frame": f}, **leaf_keys(hinge, t)) for f, t in stops[1:]]
    return s


KEYHOLE_X = -80  # door 2's keyhole on its leaf, where the key turns


def on_leaf(symbol, last, stops, hinge, name, x):
    """A span over 1..last that rides on a leaf (`stops` as for tween_span) at `x` of the closed
    door: it swings with the leaf, narrowing as the leaf turns, and is out of sight once the
    leaf shows its back."""
    edge = {"left": -110, "right": 110}[hinge]

    def openness(frame):
        for (f0, t0), (f1, t1) in zip(stops, stops[1:]):
            if f0 <= frame <= f1:
                return t0 if f1 == f0 else t0 + (t1 - t0) * (frame - f0) / (f1 - f0)
        return stops[-1][1]

    def place(frame):
        sx = leaf_keys(hinge, openness(frame))["sx"]
        return {"x": round(edge + sx * (x - edge), 3), "sx": round(max(sx, 0.0), 4),
                "alpha": 1 if sx > 0 else 0}

    s = span(symbol, 1, last, name, **place(1))
    s["tween"] = True
    s["keys"] = [dict({"frame": f}, **place(f)) for f in range(2, last + 1)]
    return s


def door(number):
    cls, view, host, item, kind, (open_end, a3, close_end, last), hinge = DOORS[number]
    stops = [(1, 0), (2, 0), (open_end, 1), (a3, 1), (a3 + 1, 1), (close_end, 0), (last, 0)]
    layers = [
        [span("Door%d_back" % number, 1, last)],
        [span("Pick_" + item, 2, close_end, item, x=0, y=35)],
        [tween_span("Door%d_leaf" % number, last, stops, hinge)],
        [span("Door%d_frame" % number, 1, last)],
        [tap_area("close%d" % number, close_area(hinge), a3, a3)],
        [tap_area("open%d" % number, [-112, -82, 224, 164], last, last)],
    ]
    if kind == "tap":
        layers.append([tap_area(HANDLES[number], [-112, -82, 224, 164], 1, 1)])
    if number == 2:
        layers.append([tap_area("mchit1", [-120, -45, 80, 90], 1, 1)])
        layers.append([on_leaf("Symbol14_344", last, stops, hinge, "box2", KEYHOLE_X)])
    labels = {"a1": 1, "a2": 2, "a3": a3, "a4": a3 + 1, "a5": last}
    return cls, clip(last, layers, labels)


def placement(cls):
    art, frames = PLACEMENTS[cls]
    land = max(frames - 2, 3)
    s = span(object_picture(art), 2, frames, "picture" if slot_objects(art) else None, y=-70,
             sx=1.5, sy=1.5, alpha=0)
    s["tween"] = True
    s["keys"] = [{"frame": land, "y": 0, "sx": 0.9, "sy": 0.9, "alpha": 1}]
    layers = [[s]]
    if cls == "hjlhl_473":
        s["name"] = "pine"
    return cls, clip(frames, layers, {"a2": 2, "a3": frames})


# The three notes, once placed, tell the codes of locks 2 to 4: on a label across the note, a
# little picture of the box that its lock closes (the two three-wheel boxes differ only by
# colour) above the code, one number to a tile as the lock shows it on its wheels.
CLUES = {
    "Symbol84copy_413": ("paper1", [10, 11, 7], "#9a3030", "#c9a14a"),
    "Symbol84_444": ("paper2", [4, 7], "#2f7f7a", "#c9a14a"),
    "Symbol1copy9_453": ("paper3", [9, 8, 5], "#6f8a80", "#b9c4c0"),
}
CLUE_TILE_PITCH = 42  # the tiles of a code, centre to centre
CLUE_TILE_Y = 34      # their centre, below the lockbox at y -12


def lock_icon(body, trim):
    """A lockbox the size of a thumb, in its lock's colours."""
    return {"shape": [
        {"rect": [-17, -16, 34, 6, 3], "stroke": "#3b2616", "width": 2},
        {"rect": [-20, -12, 40, 30, 4], "fill": body, "stroke": "#3b2616", "width": 2},
        {"rect": [-12, -2, 24, 11, 2], "fill": trim, "stroke": "#3b2616", "width": 1.5}]}


def fade_in(part, unfold, frames):
    """A part of the unfolded note that comes in over its last frames."""
    part.update({"from": unfold, "to": frames, "alpha": 0, "tween": True,
                 "keys": [{"frame": frames - 1, "alpha": 1}]})
    return part


def clue_revealer(cls):
    art, frames = PLACEMENTS[cls]
    code, body, trim = CLUES[cls][1:]
    land, unfold = 7, frames - 3
    fly = span("Art_" + art, 2, unfold, None, y=-80, sx=3.0, sy=3.0, alpha=0)
    fly["tween"] = True
    fly["keys"] = [{"frame": land, "y": 0, "sx": 2.2, "sy": 2.2, "alpha": 1},
                   {"frame": unfold - 3, "alpha": 1}, {"frame": unfold, "alpha": 0}]
    opened = span("Art_%s_open" % art, unfold - 3, frames, "note", sx=3.4, sy=3.4, alpha=0)
    opened["tween"] = True
    opened["keys"] = [{"frame": unfold, "alpha": 1}]
    card = fade_in({"shape": [
        {"rect": [-64, -38, 132, 100, 8], "fill": "#000000", "alpha": 0.15},
        {"rect": [-66, -40, 132, 100, 8], "fill": "#fff3dc", "stroke": "#3b2616", "width": 2}]},
        unfold, frames)
    icon = fade_in({"symbol": "ClueIcon_" + cls, "name": "lockbox", "x": 0, "y": -12,
                    "sx": 0.8, "sy": 0.8}, unfold, frames)
    layers = [[fly], [opened], [card], [icon]]
    for i, number in enumerate(code):
        x = (i - (len(code) - 1) / 2.0) * CLUE_TILE_PITCH
        layers.append([fade_in({"symbol": "LockWheelDrum", "x": x, "y": CLUE_TILE_Y,
                                "sx": 0.95, "sy": 0.8}, unfold, frames)])
        size = 24 if number < 10 else 20  # as the wheels show it, two digits a little smaller
        layers.append([fade_in({"name": "code%d" % (i + 1), "x": x - 19,
                                "y": CLUE_TILE_Y - size * 0.6, "text": {
                                    "text": str(number), "size": size, "color": "#3b2616",
                                    "bold": True, "align": "center", "width": 38}},
                               unfold, frames)])
    if cls == "Symbol1copy9_453":  # the note's own board: it is the drop target itself
        layers.insert(0, [span("Symbol1copy9_453_face", 1, frames)])
        layers.append([tap_area("mchit1", [-130, -90, 260, 180], 1, frames)])
    return {cls: clip(frames, layers, {"a2": 2, "a3": frames}),
            "ClueIcon_" + cls: lock_icon(body, trim)}


def crayon_placement():
    cls = "fjhkjgk_463"
    frames = PLACEMENTS[cls][1]
    layers = []
    for i, colour in enumerate(["yellow", "violet", "red", "orange"]):
        s = span("Art_crayon_" + colour, 2, frames, "clr%d" % (i + 1), x=-27 + 18 * i, y=-80,
                 alpha=0)
        s["tween"] = True
        s["keys"] = [{"frame": frames - 2, "y": 0, "alpha": 1}]
        layers.append([s])
    c = clip(frames, layers, {"a2": 2, "a3": frames})
    return cls, c


def key_animation():
    """The key slides into the keyhole and turns there, done before the door starts to open
    half a second after the drop; it rests turned until the last frame."""
    s = span("Art_key1", 2, 32, None, x=40, y=0, sx=0.8, sy=0.8, alpha=0)
    s["tween"] = True
    s["keys"] = [{"frame": 8, "x": 0, "alpha": 1}, {"frame": 14, "rot": 90}]
    # Touches pass through the key to the door under it (its reopen area, once it is shut).
    return "Symbol14_344", clip(32, [[s]], {"a2": 2, "a3": 32}, mouseEnabled=False,
                                mouseChildren=False)


def board(cls):
    view, frames, boxes, inside, has_box = BOARDS[cls]
    f1 = [[span(cls + "_face", 1, 1)]]
    for name, pcls, x in boxes:
        f1.append([span(pcls, 1, 1, name, x=x, y=0)])
    f1.append([tap_area("mchit1", [-130, -90, 260, 180], 1, 1)])
    if has_box:
        f1.append([span(cls + "_box", 1, 1, "box")])
    if frames == 1:
        return cls, clip(1, f1)
    f1[0].append(span(cls + "_open", 2, 2))
    f1[1].append(span(inside, 2, 2))
    return cls, clip(2, f1)


# The fruit puzzle: four fruit outlines on a card above the line at y -85 of the puzzle (where
# a carried crayon shows), four crayons on a tray below it, each with its fruit's picture and
# name so that colour is not the only cue.
FRUITS = [("a", "banana", "yellow", "Symbol124_487", "BANANA"),
          ("b", "grapes", "violet", "Symbol125_488", "GRAPES"),
          ("c", "strawberry", "red", "Symbol128copy_470", "STRAWBERRY"),
          ("d", "orange", "orange", "Symbol131copy2_468", "ORANGE")]
PAINT_FRAMES = 8  # a fruit's painting: frame 1 outline, 2..8 the colour comes in, "a3" at 8


def fruit_spot(fruit):
    paint = span("Art_fruit_%s_painted" % fruit, 2, PAINT_FRAMES, None, alpha=0)
    paint["tween"] = True
    paint["keys"] = [{"frame": PAINT_FRAMES, "alpha": 1}]
    return clip(PAINT_FRAMES, [[touch_pad(1, PAINT_FRAMES, 13)],
                               [span("Art_fruit_%s_outline" % fruit, 1, PAINT_FRAMES)], [paint]],
                {"a3": PAINT_FRAMES}, autoplay=False)


def fruit_card():
    cls = "Symbol178_462"
    card = {"from": 2, "to": 2, "name": "card", "shape": [
        {"rect": [-178, -166, 356, 104, 10], "fill": "#000000", "alpha": 0.18},
        {"rect": [-180, -170, 356, 104, 10], "fill": {"linear": [0, -170, 0, -66], "stops": [
            [0, "#fffaf0"], [1, "#efe2c6"]]}, "stroke": "#3b2616", "width": 2.5}]}
    tray = {"from": 2, "to": 2, "shape": [
        {"rect": [-120, 8, 240, 118, 12], "fill": "#000000", "alpha": 0.2},
        {"rect": [-122, 4, 240, 118, 12], "fill": {"linear": [0, 4, 0, 122], "stops": [
            [0, "#b9783f"], [1, "#8b5a2b"]]}, "stroke": "#3b2616", "width": 2.5},
        {"rect": [-112, 14, 220, 98, 8], "fill": "#6b4a30", "alpha": 0.45}]}
    layers = [[span(cls + "_face", 1, 1), card], [tray],
              [span("fjhkjgk_463", 1, 1, "box2", x=-70, y=0)],
              [span("CardHolder_f34", 1, 1, "box3", x=60, y=0)],
              [tap_area("mchit1", [-140, -95, 280, 190], 1, 1)]]
    for i, (k, fruit, colour, crayon, label) in enumerate(FRUITS):
        fx, cx = -135 + 86 * i, -84 + 55 * i
        layers.append([span("Fruit_" + fruit, 2, 2, k + "2", x=fx, y=-125, sx=2.2, sy=2.2)])
        layers.append([{"from": 2, "to": 2, "name": "name%d" % (i + 1), "x": fx - 45, "y": -88,
                        "text": {
            "text": label, "size": 10, "color": "#3b2616", "bold": True, "align": "center",
            "width": 90}}])
        layers.append([span(crayon, 2, 2, k + "1", x=cx, y=52)])
        layers.append([span("Art_fruit_%s_outline" % fruit, 2, 2, None, x=cx, y=100, sx=0.8,
                            sy=0.8)])
    return cls, clip(2, layers)


def wheel_x(i, wheels):
    return (i - (wheels - 1) / 2.0) * 50


def lock(cls):
    view, wheels, inside = LOCKS[cls]
    wheel = "FruitWheel" if cls == FRUIT_LOCK else "LockWheel"
    layers = [[span(cls + "_face", 1, 1), span(cls + "_open", 2, 2)]]
    for i in range(wheels):
        layers.append([span(wheel, 1, 1, "m%d" % (i + 1), x=wheel_x(i, wheels), y=20)])
    layers[1].append(span(inside, 2, 2))
    return cls, clip(2, layers)


# The colour lock's wheels show fruits: frame 1 blank, then these. Its code (frames 4, 5, 3,
# 2) reads banana, grapes, strawberry, orange: the colour card's spots in reading order.
FRUIT_LOCK = "gjf_491"
FRUIT_FRAMES = [None, "orange", "strawberry", "banana", "grapes"]


def fruit_wheel():
    layers = [[span("LockWheelDrum", 1, len(FRUIT_FRAMES))], []]
    for f, fruit in enumerate(FRUIT_FRAMES, start=1):
        if fruit:
            layers[1].append(span("Art_fruit_%s_painted" % fruit, f, f, None, sx=1.3, sy=1.3))
    return clip(len(FRUIT_FRAMES), layers, autoplay=False)


def lock_wheel():
    layers = [[span("LockWheelDrum", 1, WHEEL_FRAMES)]]
    digits = []
    for f in range(1, WHEEL_FRAMES + 1):  # frame f shows the number f
        size = 26 if f < 10 else 21
        digits.append({"from": f, "to": f, "x": -18, "y": -size * 0.6, "text": {
            "text": str(f), "size": size, "color": "#3b2616", "bold": True,
            "align": "center", "width": 36}})
    layers.append(digits)
    drum = {"shape": [
        {"rect": [-18, -26, 36, 52, 4], "fill": {"linear": [0, -26, 0, 26], "stops": [
            [0, "#b9a27c"], [0.25, "#fff3dc"], [0.75, "#fff3dc"], [1, "#b9a27c"]]},
         "stroke": "#3b2616", "width": 2},
        {"rect": [-18, -26, 36, 8], "fill": "#000000", "alpha": 0.12},
        {"rect": [-18, 18, 36, 8], "fill": "#000000", "alpha": 0.12}]}
    return {"LockWheel": clip(WHEEL_FRAMES, layers, autoplay=False), "LockWheelDrum": drum,
            "FruitWheel": fruit_wheel()}


def reveal(cls):
    open_end, a3, last, handle, items, motion = REVEALS[cls]
    labels = {"a1": 1, "a2": 2, "a3": a3}
    if last > a3:
        labels["a4"] = last
    layers = [[span(cls + "_back", 1, last)]]
    for item, x, y in items:
        layers.append([span("Pick_" + item, 2, a3, item, x=x, y=y)])
    stops = [(1, 0), (2, 0), (open_end, 1), (last, 1)]
    cover = REVEAL_COVER[cls]
    if motion == "slide":
        s = span(cover, 1, last, None, x=0)
        s["tween"] = True
        s["keys"] = [{"frame": 2, "x": 0}, {"frame": open_end, "x": 240}]
    elif motion == "book":  # the cover swings on the spine until it lies flat, mirrored
        s = tween_span(cover, last, stops, "left")
        for k in s["keys"]:
            if k["frame"] >= open_end:
                k["sx"] = -1
    else:
        s = tween_span(cover, last, stops, motion)
    layers.append([s])
    if handle:
        layers.append([tap_area(handle, [-125, -95, 250, 190], 1, 1)])
    return cls, clip(last, layers, labels)


def pickup_clip(item):
    scale, tx, ty = PICKUPS[item]
    s = pick_scale(item)
    dx = dy = 0.0
    if tx is not None and any(item == p[0] for p in SCREEN_PICKUPS.values()):
        # Grows towards the middle of the view: the picture's offset inside the clip makes
        # the target point of the move land it there.
        dx, dy = (CENTRE[0] - tx) / scale, (CENTRE[1] + 5 - ty) / scale
    # Small objects still take a finger: at least 44 units across.
    pad = touch_pad(1, 1, max(32 * s, 22.0))
    pad.update({"x": round(dx, 3), "y": round(dy, 3)})
    return {"frames": 1, "layers": [[pad], [span("Art_" + item, 1, 1, None, x=round(dx, 3),
                                                 y=round(dy, 3), sx=s, sy=s)]]}, (dx, dy)


def bar_look(symbol, frm, to, name=None, x=0.0, y=0.0, scale=1.0):
    """Art in a bar item: the object's picture made small enough for the slot's frame and
    set on the frame's middle, a little below the row's line (y 30 in the bar)."""
    return span(symbol, frm, to, name, x=x * BAR_ART_SCALE, y=y * BAR_ART_SCALE + BAR_ART_Y,
                sx=scale * BAR_ART_SCALE, sy=scale * BAR_ART_SCALE)


def bar_items():
    out = {}
    for name, art in BAR:
        if art is None:
            continue
        frames = 2 if name in USED_LOOK else 1
        layers = [[touch_pad(1, frames, 34)], [bar_look("Art_" + art, 1, 1)]]
        if name in USED_LOOK:
            layers[1].append(bar_look(USED_LOOK[name], 2, 2))
        if name == "Box1":  # the opened box shows what is still inside it
            layers += [[bar_look("Symbol39_407", 2, 2, "Symbol2", -9, 4, 0.32)],
                       [bar_look("Symbol41_409", 2, 2, "Paper1", 10, 4, 0.32)]]
        out["Item_" + name] = clip(frames, layers, mouseChildren=False, autoplay=False)
    # The colour card: its crayons and its four fruit spots.
    crayons = [[span("Art_crayon_" + c, 1, 1, n, x=-22 + 6 * i, y=4, sx=0.55, sy=0.55)]
               for i, (n, c) in enumerate([("Yellow", "yellow"), ("Violet", "violet"),
                                           ("Red", "red"), ("Orange", "orange")])]
    out["Colorclue_Crayons"] = clip(1, crayons)
    for spot, fruit in [("a2", "banana"), ("b2", "grapes"), ("c2", "strawberry"),
                        ("d2", "orange")]:
        out["Colorclue_Spot_" + spot] = clip(2, [[
            span("Art_fruit_%s_outline" % fruit, 1, 1),
            span("Art_fruit_%s_painted" % fruit, 2, 2)]], autoplay=False)
    spots = [[span("Colorclue_Spot_" + s, 1, 1, s, x=x, y=y, sx=0.62, sy=0.62)]
             for s, x, y in [("a2", 2, -14), ("b2", 18, -14), ("c2", 2, 10), ("d2", 18, 10)]]
    out["Colorclue_Paper4"] = clip(1, spots)
    out["Item_Colorclue"] = clip(1, [[touch_pad(1, 1, 34)],
                                     [bar_look("Art_colorcard", 1, 1, "card")],
                                     [bar_look("Colorclue_Crayons", 1, 1, "Crayons")],
                                     [bar_look("Colorclue_Paper4", 1, 1, "Paper4")]],
                                 mouseChildren=False)
    # The bar itself: background, help button and the 29 items.
    layers = [[span("InvBarBg", 1, 1, "invBg", x=-BAR_X)],
              [span("HelpButtonArt", 1, 1, "helpBut", x=574, y=11)]]
    for name, _ in BAR:
        layers.append([span("Item_" + name, 1, 1, name, x=0, y=30, visible=False)])
    out["InvBar"] = clip(1, layers)
    return out


def scenes():
    out = {"TapArea": clip(1, [[{"from": 1, "to": 1, "shape": [
        {"rect": [0, 0, 100, 100], "fill": "#ffffff", "alpha": 0}]}]], mouseChildren=False)}
    for n in DOORS:
        cls, c = door(n)
        out[cls] = c
    for cls in PLACEMENTS:
        if cls in CLUES:
            out.update(clue_revealer(cls))
        elif cls != "fjhkjgk_463":
            out[cls] = placement(cls)[1]
    out.update([crayon_placement(), key_animation()])
    for cls in BOARDS:
        out[cls] = board(cls)[1]
    out.update([fruit_card()])
    for k, fruit, *_ in FRUITS:
        out["Fruit_" + fruit] = fruit_spot(fruit)
    out["CardHolder_f34"] = clip(1, [[span("hjlhl_473", 1, 1, "box4")]])
    for cls in LOCKS:
        out[cls] = lock(cls)[1]
    out.update(lock_wheel())
    for cls in REVEALS:
        out[cls] = reveal(cls)[1]
    out["ClockHolder"] = clip(1, [[span("Symbol45copy3_364", 1, 1)], [span("Holder_f10", 1, 1)]])
    nodes = [(0, -105), (-45, -35), (45, -35), (-90, 35), (0, 35), (90, 35), (-135, 105),
             (-45, 105), (45, 105), (135, 105)]
    out["LineNode"] = clip(2, [[span("LineNode_open", 1, 1), span("LineNode_done", 2, 2)]],
                           autoplay=False)
    out["LineBoard"] = clip(1, [[span("LineBoard_back", 1, 1)]] +
                            [[span("LineNode", 1, 1, "m%d" % (i + 1), x=x, y=y)]
                             for i, (x, y) in enumerate(nodes)])
    out["Symbol42_358"] = clip(1, [[span("LineBoard", 1, 1, "mclip")]])
    for item in PICKUPS:
        out["Pick_" + item] = pickup_clip(item)[0]
    out.update(bar_items())
    out.update(displays())
    return out


# ---- clips that show progress: the room as seen from its walls ---------------------------

# Pictures of objects that hide once taken, and of placed objects that show once placed.
HIDDEN_ONCE_TAKEN = {
    "Symbol102_64": "paper3", "Symbol105_332": "round2", "Symbol108_248": "ziboicon1",
    "Symbol10_245": "square2", "Symbol113_286": "crayons", "Symbol118copy_461": "paper4",
    "Symbol172_50": "symbol1", "Symbol18_397": "circle1", "Symbol198_280": "ziboicon2",
    "Symbol1copy10_45": "key1", "Symbol200_292": "round3", "Symbol201_339": "ziboicon3",
    "Symbol28_276": "box1", "Symbol32_371": "letter2", "Symbol39_407": "symbol2",
    "Symbol41_409": "paper1", "Symbol43copy3_325": "wheel1", "Symbol68_319": "letter3",
    "Symbol74_57": "symbol3", "Symbol83copy_328": "paper2", "Symbol96_257": "book1",
    "Symbol98_259": "round1", "Symbol9copy2_239": "polygon1", "_2_271": "polygon2",
}
CRAYON_CLASSES = {"Symbol124_487": "yellow", "Symbol125_488": "violet",
                  "Symbol128copy_470": "red", "Symbol131copy2_468": "orange"}
SHOWN_ONCE_PLACED = {
    "Symbol115_251": "square3", "Symbol163_252": "square2", "Symbol170_253": "square1",
    "Symbol202_335": "round3", "Symbol203_336": "round2", "Symbol204_337": "round1",
    "Symbol57_315": "polygon1", "Symbol62_316": "polygon2", "Symbol75_55": "wheel1",
    "Symbol80_54": "wheel2", "acopy2_90": "letter1", "b_91": "letter2", "c_92": "letter3",
    "bjkjk_277": "circle1", "dh_282": "symbol1", "fj_283": "symbol2", "fhj_284": "symbol3",
    "hjlkhjl_39": "ziboicon1", "khj_42": "ziboicon2", "fhkjgh_43": "ziboicon3",
}
# What each board shows once an object is placed on it: the picture class at the slot of the
# placement that plays there (the same slots as the board's own placements).
BOARD_PLACED = {
    "Symbol20_347": {"box2": ("Symbol57_315", "poly1"), "box3": ("Symbol62_316", "poly2")},
    "Symbol54_374": {"box2": ("acopy2_90", "let1"), "box3": ("b_91", "let2"),
                     "box4": ("c_92", "let3")},
    "Symbol63_384": {"box4": ("Symbol170_253", None), "box3": ("Symbol163_252", None),
                     "box2": ("Symbol115_251", None)},
    "Symbol174_398": {"box2": ("bjkjk_277", None)},
    "jglkhjl_428": {"box2": ("Symbol75_55", None), "box3": ("Symbol80_54", None)},
    "dhg_435": {"box2": ("dh_282", None), "box3": ("fj_283", None), "box4": ("fhj_284", None)},
    "Symbol155_494": {"box2": ("Symbol202_335", None), "box3": ("Symbol203_336", None),
                      "box4": ("Symbol204_337", None)},
}
# The doors as seen from their walls: mirror class, wall, centre and scale of the part.
MIRRORS = {
    1: ("blhlhkl_44", "main", 125, 145, 0.317), 2: ("gfhfgj_234", "f1", 130, 270, 0.346),
    3: ("ggohoh_314", "f3", 130, 115, 0.341), 4: ("blkj_242", "f1", 130, 115, 0.346),
    5: ("gkgkgj_318", "f3", 130, 275, 0.346), 6: ("cnvbmvnm_89", "main", 255, 105, 0.317),
    7: ("hlhll_246", "f1", 270, 110, 0.303), 8: ("jgjkgjk_49", "main", 255, 280, 0.374),
    9: ("jkhl_275", "f2", 485, 265, 0.346), 10: ("vjghkjgk_324", "f3", 270, 282, 0.317),
    11: ("ghjfjghkj_53", "main", 545, 115, 0.317), 12: ("hlhljl_279", "f2", 490, 105, 0.341),
    13: ("ghkgjk_327", "f3", 410, 125, 0.346), 14: ("vkhkgkhj_258", "f1", 270, 290, 0.303),
    15: ("cgfjfh_331", "f3", 560, 280, 0.341), 16: ("hlhlhl_285", "f2", 635, 280, 0.346),
    17: ("hlhjlh_291", "f2", 665, 120, 0.303), 18: ("glhlh_334", "f3", 590, 115, 0.341),
}
COVER_MIRRORS = {  # the two covers opened by a handle, seen from their walls
    "fhjfhj_63": ("Symbol123_452", "main", 675, 115, 0.317),
    "Symbol45copy6_295": ("Symbol45copy3_364", "f2", 235, 110, 0.288),
}
# Objects that lie in the open on a wall: class, wall, centre, units across.
WALL_OBJECTS = [("Symbol96_257", "f1", 568, 225, 50), ("Symbol118copy_461", "f1", 692, 239, 24),
                ("_2_271", "f2", 148, 318, 18), ("Symbol32_371", "f2", 376.5, 264, 16)]
SHELF_DISC = ("f1", 405, 113, 30)     # the disc on the f1 shelf (its clip keeps the shelf's place)
EXIT_DOOR = ("main", 405, 191)         # the ending: the exit door, in its doorway
LIGHT_OVERLAY = ("f1", 560, 40)        # sunlight from the window, over the desk


def picture(item, units):
    """A still picture of an object, `units` across."""
    return {"frames": 1, "layers": [[span("Art_" + item, 1, 1, None, sx=units / ART,
                                          sy=units / ART)]]}


def still_item(item):
    """The object inside a mirror: the class that hides it once taken, or a plain picture."""
    for cls, it in HIDDEN_ONCE_TAKEN.items():
        if it == item:
            return cls
    return "Still_" + item


def door_front(n):
    """What a door's place shows before the door first opens: its board, lock or the door."""
    cls, view, host, item, kind, (open_end, a3, close_end, _), hinge = DOORS[n]
    if host in BOARDS:
        layers = [[span(host + "_face", 1, 1)]]
        for box, pcls, x in BOARDS[host][2]:
            picture_cls, name = BOARD_PLACED[host][box]
            layers.append([span(picture_cls, 1, 1, name, x=x, y=0)])
        if BOARDS[host][4]:
            layers.append([span(host + "_box", 1, 1)])
        return layers
    if host == "Symbol77_391":
        return [[span("ghkgkg_48", 1, 1)]]
    if host in LOCKS:
        wheels = LOCKS[host][1]
        return [[span(host + "_face", 1, 1)]] + [
            [span("FruitWheel" if host == FRUIT_LOCK else "LockWheel", 1, 1, None,
                  x=wheel_x(i, wheels), y=20)] for i in range(wheels)]
    if n == 4:
        return [[span("LineBoard", 1, 1)]]
    return []


def mirror(n):
    cls, view, host, item, kind, (open_end, a3, close_end, last), hinge = DOORS[n]
    mcls = MIRRORS[n][0]
    stops = [(1, 0), (2, 0), (open_end, 1), (a3, 1), (a3 + 1, 1), (close_end, 0), (last, 0)]
    front = door_front(n)
    first = 2 if front else 1  # a board or lock hides the door until it has opened
    layers = []
    if host in BOARDS or host in LOCKS:
        layers.append([span(host + "_open", 2, last)])
    leaf = tween_span("Door%d_leaf" % n, last, stops, hinge)
    leaf["from"] = first
    if first == 2:
        leaf["keys"] = leaf["keys"][1:]
        leaf.update(leaf_keys(hinge, 0))
    layers += [[span("Door%d_back" % n, first, last)],
               [span(still_item(item), 2, close_end, item, x=0, y=35)],
               [leaf], [span("Door%d_frame" % n, first, last)]]
    layers += front
    if n == 4:  # once solved, the line board stands slid up above the door, as in "f9"
        layers.append([span("LineBoard_lifted", 2, last, None, x=-CENTRE[0], y=-CENTRE[1])])
    layers.append([tap_area("close%d" % n, close_area(hinge), a3, a3)])
    layers.append([tap_area("open%d" % n, [-112, -82, 224, 164], last, last)])
    if kind == "tap":
        layers.append([tap_area(HANDLES[n], [-112, -82, 224, 164], 1, 1)])
    if n == 2:
        layers.append([tap_area("mchit1", [-120, -45, 80, 90], 1, 1)])
        layers.append([on_leaf("cgjhjh_235", last, stops, hinge, "box2", KEYHOLE_X)])
    labels = {"a1": 1, "a2": 2, "a3": a3, "a4": a3 + 1, "a5": last}
    return mcls, clip(last, layers, labels, autoplay=False)


def cover_mirror(mcls):
    cls, wall, x, y, s = COVER_MIRRORS[mcls]
    open_end, a3, last, handle, items, motion = REVEALS[cls]
    labels = {"a1": 1, "a2": 2, "a3": a3}
    if last > a3:
        labels["a4"] = last
    layers = [[span(cls + "_back", 1, last)]]
    for item, ix, iy in items:
        layers.append([span(still_item(item), a3, a3, item, x=ix, y=iy)])
    cover = REVEAL_COVER[cls]
    if motion == "slide":
        c = span(cover, 1, last, None, x=0)
        c["tween"] = True
        c["keys"] = [{"frame": 2, "x": 0}, {"frame": a3, "x": 240}]
    else:
        c = tween_span(cover, last, [(1, 0), (2, 0), (a3, 1), (last, 1)], motion)
    layers.append([c])
    if cls == "Symbol45copy3_364":
        layers.append([span("Holder_f10", 1, last)])
    layers.append([tap_area(handle, [-125, -95, 250, 190], 1, 1)])
    return clip(last, layers, labels, autoplay=False)


def key_display():
    """The key in door 2's lock as seen from the wall: out of sight, or turned in the lock."""
    k = span("Art_key1", 2, 2, None, x=0, y=0, sx=0.8, sy=0.8, rot=90)
    return clip(2, [[k]], {"a3": 2}, autoplay=False, mouseEnabled=False, mouseChildren=False)


def lock1_display():
    """Lock 1's plate seen from the wall: the wheels, or swung away once solved."""
    wheels = LOCKS["Symbol77_391"][1]
    return clip(2, [[span("Symbol77_391_face", 1, 1), span("Symbol77_391_open", 2, 2)]] +
                [[span("LockWheel", 1, 1, None, x=wheel_x(i, wheels), y=20)]
                 for i in range(wheels)])


def exit_door():
    """The ending: the exit door swings open and daylight pours in."""
    leaf = clip(1, [[span("ExitDoor_leaf", 1, 1)]] +
                [[span(c, 1, 1, None, x=50 + dx, y=-40, sx=0.3, sy=0.3)]
                 for c, dx in (("hjlkhjl_39", -22), ("khj_42", 0), ("fhkjgh_43", 22))])
    swing = span("ExitDoorLeaf", 1, 115, None, x=-50)
    swing["tween"] = True
    swing["keys"] = [{"frame": 12, "sx": 1}, {"frame": 60, "sx": -0.3}]
    glow = span("ExitDoor_glow", 1, 115, None, alpha=0, sx=0.3, sy=0.3)
    glow["tween"] = True
    glow["keys"] = [{"frame": 20, "alpha": 0}, {"frame": 90, "alpha": 1, "sx": 2.5, "sy": 2.5}]
    return {"Symbol164_66": clip(115, [[span("ExitDoor_outside", 1, 115)], [swing], [glow]],
                                 {"a1": 1, "a2": 2}, autoplay=False),
            "ExitDoorLeaf": leaf}


def light_overlay():
    beam = {"from": 1, "to": 1, "shape": [
        {"d": "M0 0 L70 0 L190 290 L40 290 Z", "fill": {"linear": [0, 0, 0, 290], "stops": [
            [0, "#fff6d8", 0.28], [1, "#fff6d8", 0]]}}]}
    return clip(1, [[beam]])


def displays():
    out = {}
    for cls, item in HIDDEN_ONCE_TAKEN.items():
        out[cls] = picture(item, 44)
    for cls, colour in CRAYON_CLASSES.items():
        out[cls] = {"frames": 1, "layers": [[span("Art_crayon_" + colour, 1, 1, None,
                                                  sx=1.4, sy=1.4)]]}
    for cls, item in SHOWN_ONCE_PLACED.items():
        if slot_objects(item):
            out[cls] = {"frames": 1, "layers": [[span(object_picture(item), 1, 1, "picture",
                                                      sx=54 / ART, sy=54 / ART)]]}
        else:
            out[cls] = picture(item, 54)
    for objects in FIRST_FREE.values():
        for item in objects:
            out[object_picture(item)] = slot_picture(item)
    for item in ("square1", "square3", "letter1", "wheel2"):
        out["Still_" + item] = picture(item, 44)
    for n in MIRRORS:
        out.update([mirror(n)])
    for mcls in COVER_MIRRORS:
        out[mcls] = cover_mirror(mcls)
    out["cgjhjh_235"] = key_display()
    out["ghkgkg_48"] = lock1_display()
    out.update(exit_door())
    out["fvjhj_254"] = clip(1, [[span("Symbol18_397", 1, 1, "circle1", sx=0.5, sy=0.5)]])
    out["Symbol28copy2_423"] = light_overlay()
    return out


def wall_displays(label):
    """The progress clips of one wall, in stacking order (under its hotspots)."""
    f = frame_of(label)
    out = []
    for n, (mcls, wall, x, y, s) in MIRRORS.items():
        if wall == label:
            out.append(span(mcls, f, f, None, x=x, y=y, sx=s, sy=s))
    for mcls, (cls, wall, x, y, s) in COVER_MIRRORS.items():
        if wall == label:
            out.append(span(mcls, f, f, None, x=x, y=y, sx=s, sy=s))
    for cls, wall, x, y, units in WALL_OBJECTS:
        if wall == label:
            out.append(span(cls, f, f, None, x=x, y=y, sx=units / 44.0, sy=units / 44.0))
    if SHELF_DISC[0] == label:
        out.append(span("fvjhj_254", f, f, None, x=SHELF_DISC[1], y=SHELF_DISC[2],
                        sx=SHELF_DISC[3] / 22.0, sy=SHELF_DISC[3] / 22.0))
    if EXIT_DOOR[0] == label:
        out.append(span("Symbol164_66", f, f, None, x=EXIT_DOOR[1], y=EXIT_DOOR[2]))
    return out


def wall_overlays(label):
    """What lies over a wall's hotspots and lets every touch through to them."""
    if LIGHT_OVERLAY[0] != label:
        return []
    f = frame_of(label)
    return [span("Symbol28copy2_423", f, f, None, x=LIGHT_OVERLAY[1], y=LIGHT_OVERLAY[2])]


# ---- the play screen --------------------------------------------------------------------


def content(label):
    """The children of one view, in stacking order."""
    f = frame_of(label)
    out = []
    if label in WALLS:
        out += wall_displays(label)
        out += [tap_area(n, r, f, f) for w, n, r in HOTSPOTS if w == label]
        out += wall_overlays(label)
    if label in SCREEN_PICKUPS:
        item, px, py = SCREEN_PICKUPS[label]
        dx, dy = pickup_clip(item)[1]
        out.append(span("Pick_" + item, f, f, item, x=round(px - dx, 3), y=round(py - dy, 3)))
    cx, cy = CENTRE
    for n, (cls, view, host, *_rest) in DOORS.items():
        if view == label and host is None:
            out.append(span(cls, f, f, "box1" if n == 2 else None, x=cx, y=cy))
    for cls, (view, *_rest) in BOARDS.items():
        if view == label:
            out.append(span(cls, f, f, "box1", x=cx, y=cy))
    for cls, (view, *_rest) in LOCKS.items():
        if view == label:
            out.append(span(cls, f, f, None, x=cx, y=cy))
    special = {"f8": span("Symbol42_358", f, f, None, x=cx, y=cy),
               "f10": span("ClockHolder", f, f, None, x=cx, y=cy),
               "f29": span("Symbol123_452", f, f, None, x=cx, y=cy),
               "f30": span("Symbol1copy9_453", f, f, "box1", x=cx, y=cy),
               "f34": span("Symbol178_462", f, f, "box1", x=cx, y=cy)}
    if label in special:
        out.append(special[label])
    if label in INSPECTION:
        out.append(span("CloseButton", f, f, "clsbtn", x=738, y=16))
    return out


def play_screen(plaque):
    last = frame_of("f37")
    backdrops = [span("View_" + l, frame_of(l), frame_of(l)) for l in LABELS]
    views = pack({frame_of(l): content(l) for l in LABELS})
    always = [
        span("RefMarker", 1, last, "vmc", x=0, y=BAR_Y),
        span("RefMarker", 1, last, "refInvMc", x=BAR_X, y=BAR_Y),
        span("InvBarBg", 1, last, "invmc", x=0, y=BAR_Y),
        span("InvBar", 1, last, "speedControl", x=BAR_X, y=BAR_Y, visible=False),
        span("PlayBarLeftArrow", 1, last, "Larrow", x=BAR_X - 2, y=BAR_Y + 13),
        span("PlayBarRightArrow", 1, last, "Rarrow", x=BAR_X + 456, y=BAR_Y + 13),
        span("ClockPlaqueArt", 1, last, None, x=10, y=8),
        {"from": 1, "to": last, "name": "times", "x": 54, "y": 17.68, "text": {
            "text": "00:00", "size": 22, "color": "#fff3dc", "bold": True, "align": "center",
            "width": 80}},
        span("HelpButtonArt", 1, last, "helpBut", x=742, y=6),
        span("HelpButtonArt", 1, last, "pausebut", x=690, y=6),
        span("NavLeft", 1, last, "leftbtn", x=32, y=205),
        span("NavRight", 1, last, "rightbtn", x=768, y=205),
        span("NavDown", 1, last, "downbtn", x=400, y=382),
        span("PausePanel", 1, last, "pausemc"),
        span("HelpOverlay", 1, last, "HelpMc"),
        span("InstructionsPanel", 1, last, "instMc", y=-470),
        span("CategoryPanel", 1, last, "catMc", y=600),
        span("xxxxxxxxxxxx4_213", 1, last, "moreMc", y=-600),
        span("jillaale219copy2_186", 1, last, "wthrough1"),
        span("VideoLoader", 1, last, "vidLoader"),
    ]
    labels = {l: frame_of(l) for l in LABELS}
    screen = clip(last, [backdrops] + views + [[s] for s in always], labels)
    # The bar's background, and the frames of its four slots ("slot1" to "slot4").
    base = {"from": 1, "to": 1, "shape": [
        {"rect": [0, 0, 800, 70], "fill": {"linear": [0, 0, 0, 70], "stops": [
            [0, "#6b4a30"], [1, "#3b2616"]]}},
        {"rect": [0, 0, 800, 3], "fill": "#2a1b11"},
        {"rect": [0, 3, 800, 2], "fill": "#b9783f", "alpha": 0.6},
        {"rect": [BAR_X + 48, 6, 404, 60, 10], "fill": "#2a1b11", "alpha": 0.55},
        {"rect": [BAR_X + 48, 6, 404, 60, 10], "stroke": "#b9783f", "width": 1.5}]}
    slots = [[{"from": 1, "to": 1, "name": "slot%d" % (i + 1), "shape": [
        {"rect": [BAR_X + 56 + 100 * i, 10, 88, 52, 8], "fill": "#fff3dc", "alpha": 0.07}]}]
        for i in range(4)]
    bg = clip(1, [[base]] + slots)
    pause = {"frames": 1, "layers": [[{"from": 1, "to": 1, "shape": [
        {"rect": [0, 0, 800, 480], "fill": "#000000", "alpha": 0.5}]}]]}
    return {"Sym312456bol1_36": screen, "InvBarBg": bg, "ClockPlaqueArt": plaque,
            "RefMarker": {"frames": 1}, "PausePanel": pause}


def clock_plaque():
    with open(os.path.join(LIB, "play.json")) as f:
        play = json.load(f)["symbols"]
    first = play["PlayClockPlaque"]["layers"][0][0]
    return {"shape": first["shape"]}


def write(name, symbols, check):
    path = os.path.join(LIB, name)
    text = json.dumps({"symbols": symbols}, indent=1, sort_keys=False) + "\n"
    if check:
        try:
            with open(path) as f:
                same = f.read() == text
        except OSError:
            same = False
        if not same:
            print("%s is not what tools/make_room.py writes; run it again" % path)
        return same
    with open(path, "w") as f:
        f.write(text)
    return True


def main():
    check = "--check" in sys.argv[1:]
    ok = write("room_screen.json", play_screen(clock_plaque()), check)
    ok = write("room_scenes.json", scenes(), check) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
