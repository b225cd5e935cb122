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
    ("f3", "mv23", [215, 60, 100, 100]), ("f3", "mv24", [215, 240, 110, 90]),
    ("f3", "mv25", [350, 70, 120, 110]), ("f3", "mv26", [500, 240, 120, 90]),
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


def pick_scale(item):
    return GROWN / PICKUPS[item][0] / ART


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
        layers.append([span("Symbol14_344", 1, last, "box2", x=-80, y=0)])
    labels = {"a1": 1, "a2": 2, "a3": a3, "a4": a3 + 1, "a5": last}
    return cls, clip(last, layers, labels)


def placement(cls):
    art, frames = PLACEMENTS[cls]
    land = max(frames - 2, 3)
    s = span("Art_" + art, 2, frames, None, y=-70, sx=1.5, sy=1.5, alpha=0)
    s["tween"] = True
    s["keys"] = [{"frame": land, "y": 0, "sx": 0.9, "sy": 0.9, "alpha": 1}]
    layers = [[s]]
    if cls == "Symbol1copy9_453":  # the note's own board: it is the drop target itself
        layers.insert(0, [span("Symbol1copy9_453_face", 1, frames)])
        layers.append([tap_area("mchit1", [-130, -90, 260, 180], 1, frames)])
        s.update({"sx": 3.0, "sy": 3.0})
        s["keys"][0].update({"sx": 2.2, "sy": 2.2})
    if cls == "hjlhl_473":
        s["name"] = "pine"
    return cls, clip(frames, layers, {"a2": 2, "a3": frames})


def crayon_placement():
    cls, c = "fjhkjgk_463", None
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
    s = span("Art_key1", 2, 32, None, x=40, y=0, sx=0.8, sy=0.8, alpha=0)
    s["tween"] = True
    s["keys"] = [{"frame": 12, "x": 0, "alpha": 1}, {"frame": 28, "rot": 90}]
    return "Symbol14_344", clip(32, [[s]], {"a2": 2, "a3": 32})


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


def fruit_card():
    cls = "Symbol178_462"
    layers = [[span(cls + "_face", 1, 2)],
              [span("fjhkjgk_463", 1, 1, "box2", x=-70, y=0)],
              [span("CardHolder_f34", 1, 1, "box3", x=60, y=0)],
              [tap_area("mchit1", [-140, -95, 280, 190], 1, 1)],
              [span("Art_paper4", 2, 2, None, x=60, y=0, sx=2.2, sy=2.2)],
              [span("fjhkjgk_463", 2, 2, None, x=-70, y=0)]]
    return cls, clip(2, layers)


def lock(cls):
    view, wheels, inside = LOCKS[cls]
    layers = [[span(cls + "_face", 1, 1), span(cls + "_open", 2, 2)]]
    for i in range(wheels):
        x = (i - (wheels - 1) / 2.0) * 50
        layers.append([span("LockWheel", 1, 1, "m%d" % (i + 1), x=x, y=20)])
    layers[1].append(span(inside, 2, 2))
    return cls, clip(2, layers)


def lock_wheel():
    layers = [[span("LockWheelDrum", 1, WHEEL_FRAMES)]]
    digits = []
    for f in range(1, WHEEL_FRAMES + 1):
        digits.append({"from": f, "to": f, "x": -18, "y": -15, "text": {
            "text": str((f - 1) % 10), "size": 26, "color": "#3b2616", "bold": True,
            "align": "center", "width": 36}})
    layers.append(digits)
    drum = {"shape": [
        {"rect": [-18, -26, 36, 52, 4], "fill": {"linear": [0, -26, 0, 26], "stops": [
            [0, "#b9a27c"], [0.25, "#fff3dc"], [0.75, "#fff3dc"], [1, "#b9a27c"]]},
         "stroke": "#3b2616", "width": 2},
        {"rect": [-18, -26, 36, 8], "fill": "#000000", "alpha": 0.12},
        {"rect": [-18, 18, 36, 8], "fill": "#000000", "alpha": 0.12}]}
    return {"LockWheel": clip(WHEEL_FRAMES, layers, autoplay=False), "LockWheelDrum": drum}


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
    elif motion == "book":
        s = tween_span(cover, last, stops, "left")
        for k in s["keys"]:
            k["sx"] = round(1 - 2 * (k["sx"] != 1), 4) if k["frame"] >= open_end else k["sx"]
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


def bar_items():
    out = {}
    for name, art in BAR:
        if art is None:
            continue
        frames = 2 if name in USED_LOOK else 1
        layers = [[touch_pad(1, frames, 34)], [span("Art_" + art, 1, 1)]]
        if name in USED_LOOK:
            layers[1].append(span(USED_LOOK[name], 2, 2))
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
    out["Item_Colorclue"] = clip(1, [[touch_pad(1, 1, 34)], [span("Art_colorcard", 1, 1)],
                                     [span("Colorclue_Crayons", 1, 1, "Crayons")],
                                     [span("Colorclue_Paper4", 1, 1, "Paper4")]],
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
        if cls != "fjhkjgk_463":
            out[cls] = placement(cls)[1]
    out.update([crayon_placement(), key_animation()])
    for cls in BOARDS:
        out[cls] = board(cls)[1]
    out.update([fruit_card()])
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
    return out


# ---- the play screen --------------------------------------------------------------------


def content(label):
    """The children of one view, in stacking order."""
    f = frame_of(label)
    out = []
    if label in WALLS:
        out += [tap_area(n, r, f, f) for w, n, r in HOTSPOTS if w == label]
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
    bg = {"shape": [
        {"rect": [0, 0, 800, 70], "fill": {"linear": [0, 0, 0, 70], "stops": [
            [0, "#6b4a30"], [1, "#3b2616"]]}},
        {"rect": [0, 0, 800, 3], "fill": "#2a1b11"},
        {"rect": [0, 3, 800, 2], "fill": "#b9783f", "alpha": 0.6},
        {"rect": [BAR_X + 48, 6, 404, 60, 10], "fill": "#2a1b11", "alpha": 0.55},
        {"rect": [BAR_X + 48, 6, 404, 60, 10], "stroke": "#b9783f", "width": 1.5}] + [
        {"rect": [BAR_X + 56 + 100 * i, 10, 88, 52, 8], "fill": "#fff3dc", "alpha": 0.07}
        for i in range(4)]}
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
