"""The parts every level scene shares (HUD, managers, cameras, the train) and the station,
hazard and scenery pieces that levels place along their tracks."""
from levelkit import (Curve, Scene, mesh, rect, FULL, text, image, call, mask, r,
                      LAYER_TRAIN, LAYER_OBSTACLE, LAYER_CAR, LAYER_LOOSE, LAYER_OTHER_TRAIN)

GAME = "@game:gameManager"
HUD = "@hud:canvasManager"
UPGRADES = "@game:UpgradeSystem"
SPEED = "@game:SpeedManager"
PLATFORMS = "@stations:platformManager"
LOAD = "@stations:TrainManager"

# Coach spacing along the track (Wagon.offset of the coach template) and engine length.
COACH_GAP = 4.5
ENGINE_HALF = 1.6
NAVY = "#1b2140ff"
PANEL_BACK = [0.06, 0.08, 0.18, 0.9]


class Level(Scene):
    """A level scene under construction: tracks by id, and the lists the managers need."""

    def __init__(self, name, number, mode):
        super().__init__(name)
        self.number = number
        self.mode = mode  # "passengerMode" or "goodsMode"
        self.curves = {}
        self.collectables = []
        self.arrows = []
        self.boarding = []
        self.platforms = []  # ExportThings records
        self.end_places = []
        self.crowd = []
        self.tracks = []
        self.count = {}
        self.remap = {}
        self.settings = {"camera": {"blendTime": 0.6, "blendEase": "InOutSine"}}

    def inside(self, instance, ids):
        """References to `ids` in this scene point into the copy `instance` of a template."""
        for i in ids:
            self.remap[i] = instance + "/" + i

    def uid(self, base):
        n = self.count.get(base, 0) + 1
        self.count[base] = n
        return "%s%d" % (base, n)

    # -------------------------------------------------------------- track

    def track(self, id, name, points):
        self.curves[id] = Curve(points)
        self.add(id, name, components=[{"type": "Spline", "points": [list(map(r, p)) for p in points]},
                                       mesh("track", "#6b5a4a")])
        self.tracks.append("@" + id)
        return self.curves[id]

    def junction(self, id, position, trunk, trunk_point, branches, default, name=None, hint=None):
        """A junction node: `branches` maps a steering direction ("left", "right", "none") to
        (spline id, point index); `default` is the connection the switch holds at load."""
        conns = [{"spline": "@%s:Spline" % trunk, "pointIndex": trunk_point}]
        for spline, point in branches.values():
            c = {"spline": "@%s:Spline" % spline, "pointIndex": point}
            if c not in conns:
                conns.append(c)
        roots = [{"Direction": d, "connection": {"spline": "@%s:Spline" % s, "pointIndex": p}}
                 for d, (s, p) in branches.items()]
        self.add(id, name or "Junction " + id[-1], position=list(map(r, position)), components=[
            {"type": "SplineNode", "connections": conns},
            {"type": "JunctionSwitch", "currentConnection": {"spline": "@%s:Spline" % default[0], "pointIndex": default[1]},
             "Roots": roots},
            {"type": "checkJunction"}] + ([{"type": "RouteHint", "take": hint}] if hint else []))

    def at(self, spline, d, side=0.0, up=0.0, turn=0.0):
        return self.curves[spline].place(d, side, up, turn)

    def put(self, template, spline, d, side=0.0, up=0.0, turn=0.0, id=None, name=None, **fields):
        if id is None:
            # one copy placed by distance: the scene names it "<id>#0"
            return self.place(template, spline, [d], side, up, turn, name=name, **fields)["id"] + "#0"
        pos, rot = self.at(spline, d, side, up, turn)
        return self.add(id, name, template=template, position=pos, rotation=rot, **fields)["id"]

    def place(self, template, spline, at, side=0.0, up=0.0, turn=0.0, every=None, name=None, **fields):
        """Copies of `template` placed along `spline` by the loader: at the distances `at`, or
        every `every` units from at[0] to at[1]."""
        # a placed copy's root takes its pose from the track: keep the template root's own height
        up += template_root_height(template)
        place = {"spline": "@" + spline}
        if every:
            place.update({"from": r(at[0]), "to": r(at[1]), "every": every})
        else:
            place["at"] = [r(d) for d in at]
        for key, v in (("side", side), ("height", up), ("turn", turn)):
            if v:
                place[key] = r(v)
        return self.add(self.uid(template.replace("-", "")), name, template=template, place=place, **fields)

    # -------------------------------------------------------------- pickups

    def coins(self, spline, start, end, step=6.0):
        o = self.place("coin", spline, [start, end], every=step)
        n = int((end - start) / step + 1e-9) + 1
        self.collectables += ["@%s#%d:collectable" % (o["id"], i) for i in range(n)]

    def fuel_can(self, spline, d):
        o = self.put("fuel-can", spline, d)
        self.collectables.append("@%s:collectable" % o)

    def shield(self, spline, d):
        o = self.put("shield-pickup", spline, d)
        self.collectables.append("@%s:collectable" % o)

    def arrow(self, spline, d, direction):
        # The arrow's head points to -X; a right arrow is turned round.
        o = self.put("arrow", spline, d, turn=0 if direction == "left" else 180)
        self.arrows.append("@%s:arrow" % o)

    # -------------------------------------------------------------- stations

    def station(self, spline, d, count, label):
        """A copy of the station template of the level's kind (a platform on the right of the
        track with its passengers or goods, the goods carrier, the pin and the three stop
        triggers) placed at distance d; the stops of every platform but the first are bound to
        its index."""
        index = len(self.platforms)
        kind = "station-passengers" if self.mode == "passengerMode" else "station-goods"
        assert count == STATION_LOAD[kind], "a %s holds %d" % (kind, STATION_LOAD[kind])
        sid = "platform" + label
        pin = "@%s#0/pin" % sid
        edits = {} if index == 0 else {"stop%d" % k: {"Triggers.OnEvent": stop_events(index, pin)} for k in (1, 2, 3)}
        self.add(sid, "Platform " + label, template=kind, place={"spline": "@" + spline, "at": [r(d)]},
                 **({"set": edits} if edits else {}))
        at = "@%s#0/" % sid
        self.boarding.append(at + "stops:BoardingCollider")
        record = {"allPassengers": [], "allGoods": [], "platformTriggers": at + "stops", "pin": at + "pin:pinAnim"}
        if self.mode == "passengerMode":
            record["allPassengers"] = [at + "p%d:myPassengers" % i for i in range(count)]
        else:
            record["allGoods"] = [at + "g%d:Goods" % i for i in range(count)]
            record["goodsGuy"] = at + "carrier:myPassengers"
        self.platforms.append(record)

    def end_station(self, spline, d, triggers, places, crowd=0):
        """The end platform on the right at distance d: `triggers` end triggers from its start,
        `places` end places, and `crowd` crowd members (goods levels)."""
        self.put("end-platform", spline, d, side=5.5, id="endPlatform", name="End platform")
        first = d - 10.0
        # plain objects, not copies of a template: the level rules count them in the scene file
        for i in range(triggers):
            tid = "end%d" % (i + 1)
            pos, rot = self.at(spline, first + 4.0 * i, up=1.5)
            self.add(tid, "End trigger %d" % (i + 1), position=pos, rotation=rot, components=[
                {"type": "BoxCollider", "size": [3, 3, 1], "isTrigger": True},
                {"type": "Triggers", "OnEvent": [call(LOAD, "startingEndUnBoarding", "@" + tid)]}])
        self.end_places_on_platform(places)
        for i in range(crowd):
            z = -10.5 + 21.0 * i / max(crowd - 1, 1)
            cid = "crowd%d" % i
            self.add(cid, "Crowd %d" % i, template="passenger", parent="@endPlatform", position=[1.6, 0.4, r(z)], rotation=[0, -90, 0])
            self.crowd.append("@%s:myPassengers" % cid)

    def end_places_on_platform(self, places):
        for i in range(places):
            z = -10.5 + 21.0 * (i // 2) / max((places + 1) // 2 - 1, 1)
            x = -1.4 if i % 2 == 0 else -0.2
            pid = "endPos%d" % i
            self.add(pid, "End place %d" % i, parent="@endPlatform", position=[x, 0.4, r(z)], rotation=[0, 90, 0])
            self.end_places.append("@" + pid)

    def drop_point(self, spline, d, places, length=24.0):
        """A drop point on the track at distance d and the yard beside it where the `places`
        unloaded passengers or goods land."""
        pos, rot = self.at(spline, d, up=1.5)
        self.add("dropPoint", "Drop point", position=pos, rotation=rot, components=[
            {"type": "BoxCollider", "size": [4, 3, length], "isTrigger": True}, {"type": "dropPoint"}])
        self.put("end-platform", spline, d, side=5.5, id="endPlatform", name="Drop yard")
        self.end_places_on_platform(places)

    # -------------------------------------------------------------- hazards

    def centre_wall(self, spline, d):
        self.put("wall-centre", spline, d)

    def side_wall(self, spline, d, side=1.3):
        self.put("wall-side", spline, d, side=side)

    def obstacle(self, spline, d):
        self.put("static-obstacle", spline, d)

    def crates(self, spline, d, n=3):
        for i in range(n):
            self.put("crate-obs", spline, d + 1.6 * i, side=(-0.4 if i % 2 else 0.4))

    def crossing(self, spline, d, label="A"):
        """A copy of the level-crossing template (a closed road across the track with its cars,
        barriers and road blocks) at distance d."""
        self.add("crossing" + label, "Level crossing " + label, template="level-crossing",
                 place={"spline": "@" + spline, "at": [r(d)]})

    def other_train(self, spline_id, points, trigger_spline, trigger_d, speed=14.0):
        """The other train on its own line, standing at the line's end until the player's engine
        passes the trigger at trigger_d, then running backward along it."""
        self.curves[spline_id] = Curve(points)
        self.add(spline_id, "Other line", components=[{"type": "Spline", "points": [list(map(r, p)) for p in points]},
                                                      mesh("track", "#6b5a4a")])
        self.tracks.append("@" + spline_id)
        self.add("otherTrain", "Other train", template="other-train", set={"SplineFollower.spline": "@%s:Spline" % spline_id})
        self.track_event("otherTrainStart", "Other train start", trigger_spline, trigger_d,
                         [call("@otherTrain:SplineFollower", "setFollowSpeed", speed)])

    def track_event(self, id, name, spline, d, calls):
        """A trigger across the track at distance d that makes `calls` when the engine enters it."""
        self.add(id, name, template="track-event",
                 place={"spline": "@" + spline, "at": [r(d)], "height": template_root_height("track-event")},
                 set={"Triggers.OnEvent": calls})

    def breakable_barrier(self, spline, d):
        self.place("breakable-barrier", spline, [d], name="Breakable barrier")

    # -------------------------------------------------------------- scenery

    def scenery(self, spline, start, end, step, side, kinds, seed=1):
        """Trees, houses and bushes on one side of a track every `step` units."""
        rows = {}
        d = start
        i = seed
        while d <= end:
            kind = kinds[i % len(kinds)]
            rows.setdefault(kind, []).append(d + ((i * 37) % 11 - 5) * 0.3)
            d += step
            i += 1
        for kind, at in rows.items():
            # houses face the track; trees and rocks are turned a little so rows do not look copied
            turn = (90 if side > 0 else -90) if kind.startswith("house") else (seed * 53) % 360
            self.place(kind, spline, at, side=side, turn=turn)


def template_root_height(name):
    import json
    import os
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "templates", name + ".json")
    root = next(o for o in json.load(open(path))["objects"] if "parent" not in o)
    return root.get("position", [0, 0, 0])[1]


# ---------------------------------------------------------------- stations

STATION_LOAD = {"station-passengers": 4, "station-goods": 6}


def stop_events(index, pin="@pin"):
    """What a stop trigger of platform `index` calls; `pin` is its station's pin."""
    return [call(PLATFORMS, "setPlatformInt", index), call(PLATFORMS, "setCurrentPin", pin + ":pinAnim"),
            call(PLATFORMS, "StartTheBoarding")]


def station_template(kind):
    """A station whose origin is on the track at the platform's centre, facing along the track:
    the platform 4.5 to the right, its pin above it, its passengers or goods (and the goods
    carrier), and the stop triggers for trains of 1, 2 and 3+ coaches on the track ahead."""
    t = Scene(kind)
    t.add("station", "Station")
    t.add("platform", "Platform", template="platform", parent="@station", position=[4.5, 0, 0])
    t.add("pin", "Pin", template="pin", parent="@station", position=[4.5, 5, 0])
    t.add("stops", "Stops", parent="@station", components=[
        {"type": "BoardingCollider", "allTriggers": ["@stop1", "@stop2", "@stop3"]}])
    for k in (1, 2, 3):
        # where the engine's front is when k coaches stand beside the platform
        z = COACH_GAP * (k + 1) / 2.0 + ENGINE_HALF + 0.5
        t.add("stop%d" % k, "Stop %d" % k, parent="@stops", position=[0, 1.5, r(z)], components=[
            {"type": "BoxCollider", "size": [3, 3, 1], "isTrigger": True},
            {"type": "Triggers", "OnEvent": stop_events(0)}])
    count = STATION_LOAD[kind]
    spacing = 12.0 / count
    for i in range(count):
        z = -6.0 + spacing * (i + 0.5)
        if kind == "station-passengers":
            t.add("p%d" % i, "Passenger %d" % (i + 1), template="passenger", parent="@platform",
                  position=[r(-0.4 + 0.5 * (i % 2)), 0.4, r(z)], rotation=[0, -90, 0])
        else:
            t.add("g%d" % i, "Goods %d" % (i + 1), template="goods", parent="@platform",
                  position=[r(-0.6 + 0.6 * (i % 2)), 0.67, r(z)])
    if kind == "station-goods":
        t.add("carrier", "Goods carrier", template="goods-carrier", parent="@platform",
              position=[1.2, 0.4, 0], rotation=[0, -90, 0])
    return t


def track_event_template():
    """A trigger across the track whose calls each copy sets."""
    t = Scene("track-event")
    t.add("trigger", "Track event", position=[0, 1.5, 0], components=[
        {"type": "BoxCollider", "size": [3, 3, 1], "isTrigger": True}, {"type": "Triggers"}])
    return t


CAR_LOOKS = ["models/car-red.gltf", "models/car-yellow.gltf", "models/car-blue.gltf"]


def crossing_template(cars=3, speed=8.0, width=60.0, lane=1.8):
    """A level crossing whose origin is on the track, facing along it: a closed two-lane road
    across the track (along +X) with its cars, and a barrier with its road block on each side."""
    t = Scene("level-crossing")
    t.add("crossing", "Level crossing")
    half = width / 2
    pts = [[-half, 0, -lane], [half, 0, -lane], [half + 6, 0, 0], [half, 0, lane], [-half, 0, lane], [-half - 6, 0, 0],
           [-half, 0, -lane]]
    t.add("road", "Road", parent="@crossing", components=[{"type": "Spline", "points": pts, "closed": True}])
    t.add("roadLook", "Road surface", parent="@crossing", position=[0, 0.03, 0], rotation=[0, 90, 0],
          scale=[r(lane * 0.4 + 0.2), 1, r(width / 10 + 1)], components=[mesh("plane", "#4a4d5c")])
    for i in range(cars):
        t.add("car%d" % i, "Car %d" % (i + 1), template="car", parent="@crossing",
              set={"SplineFollower.spline": "@road:Spline", "SplineFollower.startPercent": r(0.08 + i / cars * 0.9),
                   "SplineFollower.followSpeed": speed, "look": {"MeshRenderer.model": CAR_LOOKS[i % len(CAR_LOOKS)]}})
    for side, sgn in (("L", -1), ("R", 1)):
        # a block on the lane that drives towards the track from this side, the barrier beside it
        t.add("block" + side, "Road block " + side, parent="@crossing", layer=LAYER_CAR, position=[sgn * 6.0, 1.0, -sgn * lane],
              components=[{"type": "BoxCollider", "size": [1.0, 2.0, 1.0]}])
        t.add("barrier" + side, "Crossing barrier " + side, template="crossing", parent="@crossing",
              position=[sgn * 4.0, 0, r(-sgn * (lane + 2.2))], rotation=[0, 180 if sgn < 0 else 0, 0],
              set={"jarst_slagboun.Blocks": ["@block" + side]})
    return t


# ---------------------------------------------------------------- shared parts

def hud(lv, objective):
    """The HUD canvas with its panels: a copy of the hud template with the level's objective."""
    lv.add("hud", "HUD", template="hud", set={"objectiveText": {"Text.text": objective}})
    lv.inside("hud", HUD_IDS)


def hud_template(tut1, tut2):
    """The hud template: the canvas, its manager and every HUD element and panel."""
    t = Level("hud", 0, "passengerMode")
    t.settings = None
    hud_objects(t, "LEVEL", tut1, tut2)
    HUD_IDS.update(o["id"] for o in t.objects if o["id"] != "hud")
    return t


HUD_IDS = set()


def hud_objects(lv, objective, tut1, tut2):
    """The canvas, its manager and every HUD element and panel."""
    passenger = lv.mode == "passengerMode"
    lv.add("hud", "HUD", components=[
        {"type": "Canvas"},
        {"type": "canvasManager", "Canvas": "@hud", "healthSlider": "@health:Slider", "moneyText": "@moneyText:Text",
         "upgradeSystem": "@upgradePanel", "upPos": 330, "DownPos": -420, "toggle": "@upgradeToggle:Button",
         "msgText": "@msgText:Text", "tut1": "@tut1", "tut2": "@tut2", "LossPanel": "@lossPanel",
         "winPanelCompleted": "@winCompleted", "winPanelPassengerLeft": "@winLeft",
         "passengerCounter": "@passengerCounter", "GoodsCounter": "@goodsCounter",
         "fuelIndicator": "@fuelGauge:myFuelSlider", "LowFuelObj": "@lowFuel", "levelObjective": "@objective",
         "earnedMoney": ["@lossEarned:Text", "@winEarned:Text", "@leftEarned:Text"], "leftPassengerTxt": "@leftCount:Text",
         "smileEmoji": "template:smile", "shieldTimer": "@shieldTimer:shieldTimer", "levelText": "@levelText:Text",
         "painEffect": "@tint:Image", "painEffectTo": [1, 0.15, 0.15, 0.45], "blinkTime": 0.3, "rewardPanel": "@rewardPanel"}])
    add = lambda id, name, comps, **kw: lv.add(id, name, parent=kw.pop("parent", "@hud"), components=comps, **kw)
    add("holdPad", "HoldPad", [rect(**FULL), image([1, 1, 1, 0]),
        {"type": "HoldControl", "onPress": [call(SPEED, "Accelerate")], "onRelease": [call(SPEED, "Deaccelerate")]}])
    add("holdHint", "Hold hint", [rect((0, 170), (900, 90), amin=(0.5, 0)), text("HOLD TO DRIVE  -  SWIPE TO SWITCH", 44, [1, 1, 1, 0.8])])
    add("topBar", "Top bar", [rect((0, 0), (0, 190), amin=(0, 1), amax=(1, 1), pivot=(0.5, 1)), image([0.06, 0.08, 0.18, 0.55], raycast=False)])
    add("levelText", "Level text", [rect((40, -30), (420, 80), amin=(0, 1), pivot=(0, 1)), text("Level", 60, "#ffffff", "left")], parent="@topBar")
    add("moneyText", "Money text", [rect((-40, -30), (420, 80), amin=(1, 1), pivot=(1, 1)), text("$0", 64, "#ffe27a", "right")], parent="@topBar")
    add("health", "Health bar", [rect((0, -125), (520, 34), amin=(0.5, 1), pivot=(0.5, 1)),
        {"type": "Slider", "maxValue": 100, "value": 100, "fillRect": "@healthFill:UiRect"}], parent="@topBar")
    add("healthBack", "Health back", [rect(**FULL), image([0, 0, 0, 0.45], raycast=False)], parent="@health")
    add("healthFill", "Health fill", [rect(**FULL), image("#ff3d7f", raycast=False)], parent="@health")
    add("passengerCounter", "Passenger counter", [rect((0, -250), (320, 110), amin=(0.5, 1)), image([0.06, 0.08, 0.18, 0.7], raycast=False)],
        active=False, scale=[0.5, 0.5, 0.5])
    add("passengerCount", "Passenger count", [rect(**FULL), text("0/4", 72, "#ffffff")], parent="@passengerCounter")
    add("goodsCounter", "Goods counter", [rect((0, -250), (320, 110), amin=(0.5, 1)), image([0.06, 0.08, 0.18, 0.7], raycast=False)],
        active=False, scale=[0.5, 0.5, 0.5])
    add("goodsCount", "Goods count", [rect(**FULL), text("0/6", 72, "#ffffff")], parent="@goodsCounter")
    add("fuelGauge", "Fuel gauge", [rect((40, -230), (64, 420), amin=(0, 1), pivot=(0, 1)), image([0, 0, 0, 0.45], raycast=False),
        {"type": "CanvasGroup"}, {"type": "myFuelSlider", "fillImage": "@fuelFill:Image", "maxValue": 20},
        {"type": "Animator", "states": [{"name": "Idle", "length": 1}, {"name": "lowFuel", "length": 0.6}], "defaultState": "Idle"}],
        active=False)
    add("fuelFill", "Fuel fill", [rect((0, 0), (-14, -14), amin=(0, 0), amax=(1, 1)), image("#5fe07a", raycast=False, fillMethod="vertical", fillAmount=1)],
        parent="@fuelGauge")
    add("fuelLabel", "Fuel label", [rect((0, -40), (160, 50), amin=(0.5, 0), pivot=(0.5, 1)), text("FUEL", 36, "#ffffff")], parent="@fuelGauge")
    add("lowFuel", "Low fuel sign", [rect((120, -560), (300, 70), amin=(0, 1), pivot=(0, 1)), text("LOW FUEL!", 50, "#ff5a4a", "left")], active=False)
    add("shieldTimer", "Shield timer", [rect((-60, -240), (130, 130), amin=(1, 1), pivot=(1, 1)), image([0, 0, 0, 0.35], raycast=False),
        {"type": "shieldTimer", "Timer": "@shieldFill:Image"}], active=False)
    add("shieldFill", "Shield fill", [rect((0, 0), (-16, -16), amin=(0, 0), amax=(1, 1)),
        image("#6fd3ff", raycast=False, fillMethod="radial360", fillAmount=1)], parent="@shieldTimer")
    add("tint", "Screen tint", [rect(**FULL), image([1, 1, 1, 0], raycast=False)], active=False)
    # Objective card: shown at the start of the level, tapped away.
    add("objective", "Objective card", [rect((0, 260), (900, 260)), {"type": "CanvasGroup"}, image([0.06, 0.08, 0.18, 0.85]),
        {"type": "Button", "onClick": [call(HUD, "hideLevelObjective")]}], active=False)
    add("objectiveText", "Objective text", [rect(**FULL), text(objective, 48, "#ffffff")], parent="@objective")
    # Upgrade panel and its handle.
    add("upgradePanel", "Upgrade panel", [rect((0, 330), (1000, 300), amin=(0.5, 0)), image(PANEL_BACK)])
    for i, (bid, name, op, title, color) in enumerate([
            ("fuelButton", "FuelButton", "UpgradeSpeed", "FUEL", "#ff8a3d"),
            ("capacityButton", "CapacityButton", "UpgradeCapacity", "COACH", "#3c8ef0"),
            ("ticketButton", "TicketButton", "UpgradePrice", "TICKET", "#5fe07a")]):
        add(bid, name, [rect((-320 + 320 * i, 0), (290, 250)), image(color), {"type": "Button", "onClick": [call(UPGRADES, op)]}],
            parent="@upgradePanel")
        add(bid + "Title", title.title() + " title", [rect((0, 70), (270, 60)), text(title, 48, "#ffffff")], parent="@" + bid)
        add(bid + "Level", title.title() + " level", [rect((0, 0), (270, 50)), text("Level 1", 38, "#ffffff")], parent="@" + bid)
        add(bid + "Amount", title.title() + " price", [rect((0, -75), (270, 60)), text("$0", 48, "#ffe27a")], parent="@" + bid)
    add("upgradeToggle", "UpgradeToggle", [rect((-60, 520), (110, 110), amin=(1, 0)), image("#ffd23d"),
        {"type": "Button", "onClick": [call(HUD, "ToggleUpgradeSystem")]}], rotation=[0, 0, -90])
    add("upgradeToggleLabel", "Upgrade handle arrow", [rect(**FULL), text(">", 72, "#1b2140")], parent="@upgradeToggle")
    # Tutorials: the first shows once on the very first level start; the second is shown by
    # the first one's button, so a new player meets both.
    add("tut1", "Tutorial 1", [rect(**FULL), image([0.02, 0.03, 0.08, 0.78]),
        {"type": "Button", "onClick": [call("@tut1", "SetActive", False), call(HUD, "showTut2")]}], active=False)
    add("tut1Text", "Tutorial 1 text", [rect(**FULL), text(tut1, 64, "#ffffff")], parent="@tut1")
    add("tut2", "Tutorial 2", [rect(**FULL), image([0.02, 0.03, 0.08, 0.78]),
        {"type": "Button", "onClick": [call("@tut2", "SetActive", False), call(HUD, "showLevelObjective")]}], active=False)
    add("tut2Text", "Tutorial 2 text", [rect(**FULL), text(tut2, 64, "#ffffff")], parent="@tut2")
    # End panels.
    def panel(id, name, title, color):
        add(id, name, [rect(**FULL), image([0.04, 0.05, 0.12, 0.88])], active=False)
        add(id + "Title", name + " title", [rect((0, 420), (1000, 160)), text(title, 110, color)], parent="@" + id)
    def button(id, name, panel_id, y, label, color, clicks):
        add(id, name, [rect((0, y), (560, 170)), image(color), {"type": "Button", "onClick": clicks}], parent="@" + panel_id)
        add(id + "Label", name + " label", [rect(**FULL), text(label, 64, "#ffffff")], parent="@" + id)
    def earned(id, panel_id):
        add(id, "Earned " + panel_id, [rect((0, 200), (800, 110)), text("0", 90, "#ffe27a")], parent="@" + panel_id)
    panel("lossPanel", "Loss panel", "OH NO!", "#ff5a4a")
    earned("lossEarned", "lossPanel")
    button("restartButton", "RestartButton", "lossPanel", -120, "TRY AGAIN", "#ff8a3d",
           [call(HUD, "Restart"), call("@lossPanel", "SetActive", False)])
    button("reloadButton", "ReloadButton", "lossPanel", -330, "RESTART LEVEL", "#6b6f8a", [call(GAME, "retryButton", False)])
    panel("winCompleted", "Completed panel", "LEVEL DONE!", "#5fe07a")
    earned("winEarned", "winCompleted")
    button("winButton", "WinButton", "winCompleted", -120, "NEXT", "#5fe07a", [call("@winCompleted", "SetActive", False), call(GAME, "WinButton")])
    button("replayButton", "ReplayButton", "winCompleted", -330, "PLAY AGAIN", "#6b6f8a", [call(GAME, "retryButton", True)])
    panel("winLeft", "Passengers left panel", "ALMOST!", "#ffd23d")
    earned("leftEarned", "winLeft")
    add("msgText", "Message", [rect((0, 40), (960, 200)), text("", 48, "#ffffff")], parent="@winLeft")
    add("leftCount", "Left count", [rect((0, -90), (600, 100)), text("0", 72, "#ff8a3d")], parent="@winLeft")
    button("retryButton", "RetryButton", "winLeft", -300, "TRY AGAIN", "#ff8a3d", [call(GAME, "retryButton", False)])
    add("rewardPanel", "Reward panel", [rect(**FULL), image([0.04, 0.1, 0.06, 0.9])], active=False)
    add("rewardTitle", "Reward title", [rect((0, 420), (1000, 160)), text("WELL DONE!", 110, "#ffe27a")], parent="@rewardPanel")
    button("rewardButton", "RewardButton", "rewardPanel", -120, "CONTINUE", "#5fe07a", [call(GAME, "rewardButton")])
    add("wordAnchor", "Word anchor", [rect((0, 1300), (10, 10), amin=(0, 0))])


def coach_template(lv):
    """Passengers ride in open coaches, goods in goods wagons."""
    return "coach" if lv.mode == "passengerMode" else "goods-coach"


def managers(lv, engine_spline, max_fuel=20.0, fuel_rate=0.4, total=None):
    passenger = lv.mode == "passengerMode"
    lv.add("game", "Game", components=[
        {"type": "gameManager", "gameMode": lv.mode, "mainEngine": "@engine:TrainEngine", "outlineColor": NAVY,
         "fuelRate": fuel_rate, "maxFuel": max_fuel, "allTrack": lv.tracks, "moneyPrefab": "template:money-label",
         "moneyBlast": "template:money-burst", "passengerCoach": "template:" + coach_template(lv), "parent": "@trainRoot",
         "currentWagon": "@coach1:Wagon", "confetti": "template:confetti", "allCollectables": lv.collectables,
         "boardingColliders": lv.boarding, "arrows": lv.arrows},
        {"type": "UpgradeSystem", "trainManager": LOAD, "fuelButton": "@fuelButton:Button", "capacityButton": "@capacityButton:Button",
         "ticketButton": "@ticketButton:Button", "trainSpeedMultiplier": 3, "amountForUpgradeSpeedMultiplier": 5,
         "CapacityGoodMultiplier": 6, "CapacityPassengerMultiplier": 4, "amountForUpgradeCapacityMultiplier": 10,
         "PriceMultiplierForGoods": 1, "PriceMultiplierForPassenger": 1, "amountForUpgradePriceMultiplier": 7,
         "fuelAmountText": "@fuelButtonAmount:Text", "fuelLevelText": "@fuelButtonLevel:Text",
         "capacityAmountText": "@capacityButtonAmount:Text", "capacityLevelText": "@capacityButtonLevel:Text",
         "ticketAmountText": "@ticketButtonAmount:Text", "ticketLevelText": "@ticketButtonLevel:Text",
         "priceUE": "template:upgrade-ticket", "capacityUE": "template:upgrade-capacity", "FuelUE": "template:upgrade-fuel",
         "UpgradeEffectPos": "@engine"},
        {"type": "SpeedManager", "Engine": "@engine:SplineFollower", "accelerationRate": 6, "maxSpeed": 12, "canMove": True,
         "carHitEffect": "template:car-hit", "hitExplosion": "template:hit-explosion"},
        {"type": "myInput", "rotateSpeed": 60, "rotVal": 15, "TrainVFX": ["@coach1/body:Tilt"], "wobbleDuration": 0.5,
         "wobbleStrength": 10, "wobblevibrato": 10, "wobbleRandomness": 90},
        {"type": "HapticController"},
        {"type": "pathManager"}])
    lv.add("stations", "Stations", components=[
        {"type": "platformManager", "WagonDoor": "@wagonDoor", "things": lv.platforms, "goodsBoardingTime": 0.6,
         "currentWagon": "@stations:SitManager"},
        {"type": "TrainManager", "goodsCounterText": "@goodsCount:Text", "PassengerCounterText": "@passengerCount:Text",
         "totalThings": total},
        {"type": "SitManager", "allMyWagon": ["@coach1:myWagon"]},
        {"type": "EndPositions", "allPos": lv.end_places, "allPassenger": lv.crowd}])
    lv.add("wagonDoor", "Wagon door")
    lv.add("director", "Cameras", components=[
        {"type": "cameraManger", "gameCam": "@chaseCam:VirtualCamera", "LossCam": "@lossCam:VirtualCamera",
         "boardingCam": "@boardingCam:VirtualCamera", "EndPlatformCam": "@endCam:VirtualCamera", "vfxCam": "@vfxCam:VirtualCamera",
         "cameraRot": "@cameraRot"}])
    lv.add("words", "Words", components=[
        {"type": "TextEffects", "Boom": "template:word-boom", "carefull": "template:word-careful", "Money": "template:word-money",
         "Ouch": "template:word-ouch", "refuel": "template:word-refuel", "trainTruck": "template:word-truck",
         "yeyy": "template:word-yeyy", "screenPos": "@wordAnchor"}])
    lv.add("pool", "Pool", components=[
        {"type": "ObjectPooler", "itemsToPool": [{"objectToPool": "template:smoke-puff", "amountToPool": 12, "shouldExpand": True}]}])


def train(lv, spline, start_d):
    """The engine with one coach behind it, its shield, health body and cameras."""
    c = lv.curves[spline]
    lv.add("trainRoot", "Train")
    start = c.percent(start_d)
    lv.add("engine", "Engine", tag="Engine", layer=LAYER_TRAIN, components=[
        {"type": "SplineFollower", "spline": "@%s:Spline" % spline, "startPercent": start, "followSpeed": 0},
        {"type": "Wagon", "isEngine": True, "back": "@coach1:Wagon"},
        {"type": "TrainEngine", "startPoint": start, "shield": "@shield", "sitManager": "@stations:SitManager",
         "obstacleDetection": "@engine:obstacleDetection", "defaultSpline": "@%s:Spline" % spline},
        {"type": "BoxCollider", "size": [1.6, 2.4, 3.2], "center": [0, 1.2, 0]},
        {"type": "obstacleDetection", "objectMask": mask(LAYER_OBSTACLE, LAYER_CAR, LAYER_OTHER_TRAIN), "detectionRange": 3}])
    lv.add("engineLook", None, template="engine-look", parent="@engine")
    lv.add("engineBody", "Engine body", parent="@engine", layer=LAYER_TRAIN, components=[
        {"type": "BoxCollider", "size": [1.5, 2.2, 3.0], "center": [0, 1.2, 0]}, {"type": "Rigidbody", "isKinematic": True},
        {"type": "healthSystem", "maxHealth": 100}])
    # The game grows the shield to a scale of 0.033: its bubble is made large to match.
    lv.add("shield", "Shield", parent="@engine", active=False, position=[0, 1.3, 0], scale=[0, 0, 0])
    lv.add("shieldBubble", "Shield bubble", parent="@shield", scale=[130, 130, 130],
           components=[mesh("sphere", [0.44, 0.83, 1.0, 0.4], shadow=False)])
    lv.add("coach1", "Coach 1", template=coach_template(lv), set={"SplinePositioner.spline": "@%s:Spline" % spline})
    lv.add("chaseCam", "Chase camera", parent="@engine", position=[0, 11, -14], rotation=[32, 0, 0],
           components=[{"type": "VirtualCamera", "priority": 1}])
    lv.add("boardingCam", "Boarding camera", parent="@engine", position=[10, 8, -12], rotation=[26, -32, 0],
           components=[{"type": "VirtualCamera"}])
    lv.add("lossCam", "Loss camera", parent="@engine", position=[-7, 6, 9], rotation=[24, 145, 0],
           components=[{"type": "VirtualCamera"}])
    lv.add("vfxCam", "Effects camera", parent="@engine", position=[5, 4, 9], rotation=[14, -150, 0],
           components=[{"type": "VirtualCamera"}])
    lv.add("cameraRot", "Camera turner", active=False)
    pos, rot = lv.at(spline, start_d, up=11)
    lv.add("mainCamera", "Main camera", position=pos, rotation=[32, rot[1], 0], components=[{"type": "Camera", "fieldOfView": 60}])


def end_camera(lv, spline, d):
    pos, rot = lv.at(spline, d - 18, side=-7, up=10)
    lv.add("endCam", "End camera", position=pos, rotation=[28, rot[1] + 28, 0], components=[{"type": "VirtualCamera"}])


def ground(lv, centre, size):
    lv.add("ground", "Ground", position=[centre[0], -0.05, centre[1]], scale=[size[0] / 10, 1, size[1] / 10],
           components=[mesh("plane", "#8fd17a")])
    lv.add("groundBody", "Ground body", position=[centre[0], -0.5, centre[1]],
           components=[{"type": "BoxCollider", "size": [size[0], 1, size[1]]}])
