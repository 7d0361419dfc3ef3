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
        self.settings = {"camera": {"blendTime": 0.6, "blendEase": "InOutSine"}}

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

    def junction(self, id, position, trunk, trunk_point, branches, default, name=None):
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
            {"type": "checkJunction"}])

    def at(self, spline, d, side=0.0, up=0.0, turn=0.0):
        return self.curves[spline].place(d, side, up, turn)

    def put(self, template, spline, d, side=0.0, up=0.0, turn=0.0, id=None, name=None, **fields):
        pos, rot = self.at(spline, d, side, up, turn)
        id = id or self.uid(template.replace("-", ""))
        return self.add(id, name, template=template, position=pos, rotation=rot, **fields)

    # -------------------------------------------------------------- pickups

    def coins(self, spline, start, end, step=6.0):
        d = start
        while d <= end + 1e-6:
            o = self.put("coin", spline, d)
            self.collectables.append("@%s:collectable" % o["id"])
            d += step

    def fuel_can(self, spline, d):
        o = self.put("fuel-can", spline, d)
        self.collectables.append("@%s:collectable" % o["id"])

    def shield(self, spline, d):
        o = self.put("shield-pickup", spline, d)
        self.collectables.append("@%s:collectable" % o["id"])

    def arrow(self, spline, d, direction):
        # The arrow's head points to -X; a right arrow is turned round.
        o = self.put("arrow", spline, d, turn=0 if direction == "left" else 180)
        self.arrows.append("@%s:arrow" % o["id"])

    # -------------------------------------------------------------- stations

    def station(self, spline, d, count, label):
        """A platform on the right of the track centred at distance d with `count` passengers or
        goods, its pin, and the three stop triggers for trains of 1, 2 and 3+ coaches."""
        index = len(self.platforms)
        pid = "platform" + label
        self.put("platform", spline, d, side=4.5, id=pid, name="Platform " + label)
        pin = "pin" + label
        self.put("pin", spline, d, side=4.5, up=5.0, id=pin, name="Pin " + label)
        stops = "stops" + label
        triggers = []
        for k in (1, 2, 3):
            tid = "stop%s%d" % (label, k)
            engine_at = d + COACH_GAP * (k + 1) / 2.0
            triggers.append("@" + tid)
            pos, rot = self.at(spline, engine_at + ENGINE_HALF + 0.5, up=1.5)
            self.add(tid, "Stop %s%d" % (label, k), parent="@" + stops, position=pos, rotation=rot, components=[
                {"type": "BoxCollider", "size": [3, 3, 1], "isTrigger": True},
                {"type": "Triggers", "OnEvent": [call(PLATFORMS, "setPlatformInt", index),
                                                 call(PLATFORMS, "setCurrentPin", "@%s:pinAnim" % pin),
                                                 call(PLATFORMS, "StartTheBoarding")]}])
        # the stop set goes before its triggers in the file; insert it there
        self.objects.insert(len(self.objects) - 3, {"id": stops, "name": "Platform %s stops" % label,
                                                    "components": [{"type": "BoardingCollider", "allTriggers": triggers}]})
        self.ids.add(stops)
        self.boarding.append("@%s:BoardingCollider" % stops)
        record = {"allPassengers": [], "allGoods": [], "platformTriggers": "@" + stops, "pin": "@%s:pinAnim" % pin}
        spacing = 12.0 / max(count, 1)
        for i in range(count):
            z = -6.0 + spacing * (i + 0.5)
            if self.mode == "passengerMode":
                cid = "p%s%d" % (label, i)
                self.add(cid, "Passenger %s%d" % (label, i), template="passenger", parent="@" + pid,
                         position=[r(-0.4 + 0.5 * (i % 2)), 0.4, r(z)], rotation=[0, -90, 0])
                record["allPassengers"].append("@%s:myPassengers" % cid)
            else:
                gid = "g%s%d" % (label, i)
                self.add(gid, "Goods %s%d" % (label, i), template="goods", parent="@" + pid,
                         position=[r(-0.6 + 0.6 * (i % 2)), 0.67, r(z)])
                record["allGoods"].append("@%s:Goods" % gid)
        if self.mode == "goodsMode":
            cid = "carrier" + label
            self.add(cid, "Goods carrier " + label, template="passenger", parent="@" + pid,
                     position=[1.2, 0.4, 0], rotation=[0, -90, 0])
            record["goodsGuy"] = "@%s:myPassengers" % cid
        self.platforms.append(record)

    def end_station(self, spline, d, triggers, places, crowd=0):
        """The end platform on the right at distance d: `triggers` end triggers from its start,
        `places` end places, and `crowd` crowd members (goods levels)."""
        self.put("end-platform", spline, d, side=5.5, id="endPlatform", name="End platform")
        first = d - 10.0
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

    def crossing(self, spline, d, cars=3, label="A", speed=8.0, width=60.0):
        """A level crossing at distance d: a closed two-lane road across the track, its cars,
        and a barrier with its road block on each side."""
        (x, y, z), (fx, fy, fz) = self.curves[spline].at(d)
        # the road runs across the track: along its right axis
        rx, rz = fz, -fx
        lane = 1.8
        half = width / 2
        def p(a, b):  # a along the road, b along the track
            return [r(x + rx * a + fx * b), 0, r(z + rz * a + fz * b)]
        road = "road" + label
        pts = [p(-half, -lane), p(half, -lane), p(half + 6, 0), p(half, lane), p(-half, lane), p(-half - 6, 0), p(-half, -lane)]
        self.curves[road] = Curve(pts)
        self.add(road, "Road " + label, components=[{"type": "Spline", "points": pts, "closed": True}])
        yaw = __import__("math").degrees(__import__("math").atan2(rx, rz))
        self.add(road + "Look", "Road surface " + label, position=[r(x), 0.03, r(z)], rotation=[0, r(yaw), 0],
                 scale=[lane * 0.4 + 0.2, 1, width / 10 + 1], components=[mesh("plane", "#4a4d5c")])
        for i in range(cars):
            cid = "car%s%d" % (label, i)
            self.add(cid, "Car %s%d" % (label, i), template="car",
                     set={"SplineFollower.spline": "@%s:Spline" % road, "SplineFollower.startPercent": r(0.08 + i / cars * 0.9),
                          "SplineFollower.followSpeed": speed})
        blocks = []
        for side, s in (("L", -1), ("R", 1)):
            bid = "block%s%s" % (label, side)
            # a block on the lane that drives towards the track from this side
            b = p(s * 6.0, -s * lane)
            self.add(bid, "Road block %s%s" % (label, side), layer=LAYER_CAR, position=[b[0], 1.0, b[2]],
                     components=[{"type": "BoxCollider", "size": [1.0, 2.0, 1.0]}])
            blocks.append("@" + bid)
            post = p(s * 4.0, -s * (lane + 2.2))
            self.add("barrier%s%s" % (label, side), "Crossing barrier %s%s" % (label, side), template="crossing",
                     position=[post[0], 0, post[2]], rotation=[0, r(yaw + (0 if s < 0 else 180) + 90), 0],
                     set={"jarst_slagboun.Blocks": ["@" + bid]})

    def other_train(self, spline_id, points, trigger_spline, trigger_d, speed=14.0):
        """The other train on its own line, standing at the line's end until the player's engine
        passes the trigger at trigger_d, then running backward along it."""
        self.curves[spline_id] = Curve(points)
        self.add(spline_id, "Other line", components=[{"type": "Spline", "points": [list(map(r, p)) for p in points]},
                                                      mesh("track", "#6b5a4a")])
        self.tracks.append("@" + spline_id)
        self.add("otherTrain", "Other train", template="other-train", set={"SplineFollower.spline": "@%s:Spline" % spline_id})
        pos, rot = self.at(trigger_spline, trigger_d, up=1.5)
        self.add("otherTrainStart", "Other train start", position=pos, rotation=rot, components=[
            {"type": "BoxCollider", "size": [3, 3, 1], "isTrigger": True},
            {"type": "Triggers", "OnEvent": [call("@otherTrain:SplineFollower", "setFollowSpeed", speed)]}])

    def breakable_barrier(self, spline, d):
        pos, rot = self.at(spline, d)
        self.add(self.uid("breakBarrier"), "Breakable barrier", template="breakable-barrier", position=pos, rotation=rot)

    # -------------------------------------------------------------- scenery

    def scenery(self, spline, start, end, step, side, kinds, seed=1):
        """Trees, houses and bushes on one side of a track every `step` units."""
        d = start
        i = seed
        while d <= end:
            kind = kinds[i % len(kinds)]
            jitter = ((i * 37) % 11 - 5) * 0.3
            turn = (i * 53) % 360 if kind in ("tree", "pine", "bush", "rock") else (90 if side > 0 else -90)
            self.put(kind, spline, d + jitter, side=side + ((i * 17) % 5) * 0.6 * (1 if side > 0 else -1), turn=turn)
            d += step
            i += 1


# ---------------------------------------------------------------- shared parts

def hud(lv, objective, tut1, tut2):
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


def managers(lv, engine_spline, coach_template="coach", max_fuel=20.0, fuel_rate=0.4, total=None):
    passenger = lv.mode == "passengerMode"
    lv.add("game", "Game", components=[
        {"type": "gameManager", "gameMode": lv.mode, "mainEngine": "@engine:TrainEngine", "outlineColor": NAVY,
         "fuelRate": fuel_rate, "maxFuel": max_fuel, "allTrack": lv.tracks, "moneyPrefab": "template:money-label",
         "moneyBlast": "template:money-burst", "passengerCoach": "template:" + coach_template, "parent": "@trainRoot",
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
        {"type": "myInput", "rotateSpeed": 60, "rotVal": 15, "TrainVFX": ["@coach1Body:Tilt"], "wobbleDuration": 0.5,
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
    inline_template(lv, "coach", "coach1", "Coach 1", {"SplinePositioner": {"spline": "@%s:Spline" % spline}})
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


def inline_template(lv, template, prefix, name, root_fields):
    """Writes a copy of a template into the scene as plain objects (ids `prefix`, `prefixBody`,
    ...), so the scene can point inside it: the first coach, whose tilt the steering lists."""
    import copy
    import json
    import os
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "templates", template + ".json")
    objects = json.load(open(path))["objects"]
    root = next(o["id"] for o in objects if "parent" not in o)
    ids = {o["id"]: (prefix if o["id"] == root else prefix + o["id"][0].upper() + o["id"][1:]) for o in objects}

    def remap(v):
        if isinstance(v, str) and v.startswith("@"):
            head, _, tail = v[1:].partition(":")
            return "@" + ids.get(head, head) + ((":" + tail) if tail else "")
        if isinstance(v, list):
            return [remap(x) for x in v]
        if isinstance(v, dict):
            return {k: remap(x) for k, x in v.items()}
        return v
    for o in objects:
        o = remap(copy.deepcopy(o))
        o["id"] = ids[o["id"]]
        if o["id"] == prefix:
            o["name"] = name
            for c in o.get("components", []):
                c.update(root_fields.get(c["type"], {}))
        else:
            o["name"] = name + " " + o.get("name", o["id"]).lower()
        lv.objects.append(o)
        lv.ids.add(o["id"])


def end_camera(lv, spline, d):
    pos, rot = lv.at(spline, d - 18, side=-7, up=10)
    lv.add("endCam", "End camera", position=pos, rotation=[28, rot[1] + 28, 0], components=[{"type": "VirtualCamera"}])


def ground(lv, centre, size):
    lv.add("ground", "Ground", position=[centre[0], -0.05, centre[1]], scale=[size[0] / 10, 1, size[1] / 10],
           components=[mesh("plane", "#8fd17a")])
    lv.add("groundBody", "Ground body", position=[centre[0], -0.5, centre[1]],
           components=[{"type": "BoxCollider", "size": [size[0], 1, size[1]]}])
