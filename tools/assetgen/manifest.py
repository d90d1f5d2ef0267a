"""Every asset the game names, by its exact name as the game code spells it, with its kind
and its look. generate.py draws them; MANIFEST.txt lists the files written.

Placement: a name spelled with a folder ("btn/add.png") is written exactly there under the
asset root. A bare name goes into the search folder that fits its kind (the game's search
paths are "maps", "font", "sound", "bg", "daily", "star", "LevelScene", "Effect", "image",
"frame", "Label", then the root): sounds in sound/, fonts in font/, backgrounds in bg/,
daily and star reward art in daily/ and star/, level map art in LevelScene/, effect frames
in Effect/, board frame pieces in frame/, caption pictures in Label/, the rest in image/.

Atlas frames (the names the game asks the frame cache for) are also written as loose files
under their bare name, so a sprite made from either a frame or a file finds the same picture.
"""

SEARCH_FOLDERS = ["maps", "font", "sound", "bg", "daily", "star", "LevelScene", "Effect", "image",
                  "frame", "Label"]

ATLASES = {
    # atlas name -> (texture, frame list); frames are the entries with atlas=<name>
    "PepperBox": ("plist/PepperBox.png", "plist/PepperBox.plist"),
    "Eff": ("plist/Eff.png", "plist/Eff.plist"),
    "star_reward": ("plist/star_reward.png", "plist/star_reward.plist"),
    "daily_reward": ("plist/daily_reward.png", "plist/daily_reward.plist"),
    "super_sell": ("plist/super_sell.png", "plist/super_sell.plist"),
}

ASSETS = []

_DEFAULT_FOLDER = {
    "sound": "sound", "music": "sound", "bmfont": "font", "ttf": "font", "caption": "Label",
    "effect": "Effect", "frame_piece": "frame", "board_bg": "bg", "splash": "bg",
}


def A(name, kind, folder=None, atlas=None, **look):
    if "/" in name:
        path = name
    else:
        if folder is None:
            folder = "Effect" if atlas == "Eff" else _DEFAULT_FOLDER.get(kind, "image")
        path = folder + "/" + name
    ASSETS.append({"name": name, "path": path, "kind": kind, "atlas": atlas, "look": look})


# ============================================================================ board pieces
KINDS = ["tomato", "onion", "carrot", "cabbage", "corn", "mushroom"]

# "pepper%d.png": every vegetable code (10 × kind + grade 1..6), the bomb (…7) and cross (…8)
# boosters of every kind and the catalyst (9).
for k in range(6):
    for d in range(1, 9):
        A("pepper%d.png" % (10 * k + d), "piece", atlas="PepperBox", code=10 * k + d)
A("pepper9.png", "piece", atlas="PepperBox", code=9)
A("null.png", "empty", atlas="PepperBox", w=4, h=4)

# "obstacle%d.png" for every obstacle type a level may use (60..99), "obstacle%d_%d.png" for
# the worn stones 66 and 67, "obstacle%d8.png" (collect icons) are 68, 78, 88, 98 among them.
for t in range(60, 100):
    A("obstacle%d.png" % t, "obstacle", atlas="PepperBox", type=t)
A("obstacle66_1.png", "obstacle", atlas="PepperBox", type=66)
A("obstacle67_1.png", "obstacle", atlas="PepperBox", type=67)

for k in range(6):
    A("Moteor%d.png" % k, "effect", atlas="PepperBox", folder="Effect", family="moteor", i=k)
    A("pepperEff_%d.png" % k, "effect", atlas="PepperBox", folder="Effect", family="pepper_eff", i=k)
    A("Form_%d%d.png" % (k, k), "piece", atlas="PepperBox", code=10 * k + 6)  # a grade-6 of kind k
for u in (0, 1, 2, 3, 4, 5, 7):
    A("Form_%d.png" % u, "effect", atlas="PepperBox", family="form_tile", i=u)
for c in ("LeftUp", "RightUp", "LeftDown", "RightDown"):
    A("Form_%s.png" % c, "effect", atlas="PepperBox", family="form_corner", which=c)
A("huan_coll.png", "icon", atlas="PepperBox", w=78, h=78, icon="ring6")
for k in range(5, 12):
    A("Color_Jewel%d.png" % k, "effect", atlas="PepperBox", family="color_jewel", i=k)
# item bar icons: 1 hammer, 2 magic wand, 3 glass jar, 4 fire torch; _1 owned, _2 none left
for i, ic in enumerate(("hammer", "wand", "jar", "torch")):
    A("tool%d_1.png" % (i + 1), "icon", atlas="PepperBox", w=84, h=84, icon=ic, scale=0.4)
    A("tool%d_2.png" % (i + 1), "icon", atlas="PepperBox", w=84, h=84, icon=ic, scale=0.4, grey=True)
A("xuanzhong.png", "cell_mark", atlas="PepperBox", style="select")
A("xianshi_dian.png", "cell_mark", atlas="PepperBox", style="hint")
A("hhhhh.png", "cell_mark", atlas="PepperBox", style="thief")
for n, c in (("star_yellow", "#ffd23a"), ("star_blue", "#49b6ff"), ("star_purple", "#c070ff")):
    A(n + ".png", "icon", atlas="PepperBox", w=64, h=64, icon="star", color=c, scale=0.48)
for i in (1, 2, 3):
    A("Game_StarGray%d.png" % i, "icon", atlas="PepperBox", w=64, h=64, icon="star_gray", scale=0.48)
A("tick_correct.png", "icon", atlas="PepperBox", w=48, h=48, icon="tick", scale=0.5)
A("tick_error.png", "icon", atlas="PepperBox", w=48, h=48, icon="wrong", scale=0.5)

# ============================================================================ effect frames (atlas Eff)
for fam, n in (("line_eff", 6), ("edge_eff", 3), ("circle_eff", 6), ("remove_eff", 6), ("moteor_eff", 5),
               ("ice_eff", 4), ("chain_eff", 5), ("game_star_eff", 10), ("color_quan_eff", 6),
               ("color_eff", 3), ("game_eff_c", 5), ("huo_eff", 4), ("pepper_star", 6), ("bo", 13),
               ("bomb_eff", 5), ("baoshi_bao", 8), ("ren_bao", 3)):
    pattern = {"line_eff": "Line_Eff%d.png", "edge_eff": "Edge_Eff%d.png", "circle_eff": "Circle_Eff%d.png",
               "remove_eff": "Remove_Eff%d.png", "moteor_eff": "Moteor_Eff%d.png", "ice_eff": "Ice_eff%d.png",
               "chain_eff": "chain_eff%d.png", "game_star_eff": "Game_StarEff%d.png",
               "color_quan_eff": "Color_quanEff%d.png", "color_eff": "Color_eff%d.png",
               "game_eff_c": "game_eff_c_%d.png", "huo_eff": "huo_eff_%d.png", "pepper_star": "pepper_star%d.png",
               "bo": "bo_%d.png", "bomb_eff": "bomb_eff%d.png", "baoshi_bao": "baoshi_bao_%d.png",
               "ren_bao": "ren_bao_%d.png"}[fam]
    for i in range(1, n + 1):
        A(pattern % i, "effect", atlas="Eff", family=fam, i=i, n=n)
for i in range(1, 6):
    A("stone_eff2%d.png" % i, "effect", atlas="Eff", family="stone_eff", i=i, n=5)
for k in range(1, 10):
    A("chen_%d.png" % k, "effect", atlas="Eff", family="chen", i=k)
for i in (1, 2, 3):
    A("tuzi/paw%d.png" % i, "effect", family="paw", i=i, n=3)
for i in range(1, 7):
    A("btn/xx_%d.png" % i, "effect", family="xx", i=i, n=6)
for i in range(1, 6):
    A("win/caihong%02d.png" % i, "effect", family="caihong", i=i, n=5)

# ============================================================================ game scene
A("Trabcula.png", "topbar", w=800, h=150)
A("Game_Levelbg.png", "panel", w=210, h=84, color="#5a3a8a", inner=False)
A("level.png", "caption", w=120, h=44, words="Level")
A("btn/wkBG.png", "panel", w=230, h=66, color="#2a3560", radius=30, inner=False, alpha=0.9)
A("btn/jinbi.png", "icon", w=66, h=66, icon="coin", scale=0.48)
A("btn/add.png", "button", w=54, h=54, color="green", icon="plus", shape="circle")
A("Game_score.png", "caption", w=130, h=42, words="Score")
A("Move_txt.png", "caption", w=140, h=46, words="Moves")
A("Game_Progress1.png", "ring", size=130, track=True)
A("Game_Progress2.png", "ring", size=130, color="#ffcc2a")
A("Target_Frame.png", "panel", w=320, h=160, color="#2a3f7a", border="#ffd36a", alpha=0.92)
A("Traget_num.png", "icon", w=96, h=72, icon="piece", code=16, bg="square", bg_color="#3a5fc0", scale=0.32,
  caption="Shapes")
A("left5_Moves.png", "button", w=230, h=96, color="orange", caption="+5 Moves  32", icon="coin")
A("Game_good.png", "caption", w=420, h=120, words="Good!", color="#d8ffb0", color2="#3ac23a")
A("Game_Excellent!.png", "caption", w=520, h=120, words="Excellent!", color="#b0f0ff", color2="#2a8af0")
A("Game_amazing.png", "caption", w=480, h=130, words="Amazing!", color="#ffe0ff", color2="#d040e0")
A("Game_ToolBg.png", "disc", w=108, h=108, color="#3a4a8a", ring="#ffd36a")
A("Btn_Add.png", "button", w=46, h=46, color="green", icon="plus", shape="circle")
A("Prop_mengbankang.png", "solid", w=800, h=1280, color="#000010", alpha=0.6)
A("btn/guideBG.png", "panel", w=580, h=230, color="#22306a", border="#ffd36a", alpha=0.92)
A("btn/help_mao.png", "character", w=200, h=200, who="cat")
A("Personshadown.png", "shadow", w=170, h=44)
A("kuang_quxiao.png", "panel", w=230, h=110, color="#7a3a2a", border="#ffd36a", inner=False)
A("lock/quxiao100.png", "price_tag", w=120, h=50, price="100")
A("lockpaw.png", "button", w=96, h=96, color="pink", icon="paw", shape="circle")
A("Game_Setting.png", "button", w=92, h=92, color="blue", icon="gear", shape="circle")
A("music01.png", "button", w=92, h=92, color="purple", icon="music", shape="circle")
A("music02.png", "button", w=92, h=92, color="grey", icon="music_off", shape="circle")
A("sound1.png", "button", w=92, h=92, color="teal", icon="sound", shape="circle")
A("sound2.png", "button", w=92, h=92, color="grey", icon="sound_off", shape="circle")
A("Game_help.png", "button", w=92, h=92, color="orange", icon="help", shape="circle")
A("Game_exit.png", "button", w=92, h=92, color="red", icon="exit", shape="circle")
A("Game_SettingBar.png", "panel", w=116, h=460, color="#2a3560", radius=50, inner=False, alpha=0.85)
A("bg/mengban1_1.png", "mask", w=800, h=1280, alpha=0.65)
for n in range(1, 7):
    A("bg/Gmae_Bg%d.jpg" % n, "board_bg", w=800, h=1280, theme=n - 1)
A("frame_shu.png", "frame_piece", which="shu")
A("frame_wang.png", "frame_piece", which="wang")
A("help_arrow.png", "icon", w=70, h=90, icon="arrow_up", scale=0.42)  # points up unturned
for c in ("LeftTop", "RightTop", "LeftDown", "RightDown"):
    A("help_%s.png" % c, "effect", family="help_corner", which=c)
for i in range(1, 6):
    A("GameTip%d.png" % i, "effect", family="game_tip", i=i)
A("Gamtip_bg.png", "panel", w=760, h=800, color="#f7e7c0", border="#8a5a2a")
TIP_TEXT = {
    180: "Watch out! Every few moves the thief\nsteals the vegetables of grade 2 or more\nfrom one row.",
    181: "The thief sweeps one row.\nGrow vegetables in the other rows!",
    182: "Stun the thief with a five-line\nor a long bomb chain.",
    183: "Drive the thief away with the\nbutton at the top of the board.",
}
for code in range(180, 190):
    A("Game_txtMode%d.png" % code, "text_picture", w=640, h=120,
      words=TIP_TEXT.get(code, "Follow the hand and make the move!"))
# Around the 4 x 4 demonstration board, low enough that the purchase dialog shows it whole
# under its Buy button.
A("Show_PropTip_bg.png", "panel", w=520, h=420, color="#f7e7c0", border="#8a5a2a")
A("starFrame3.png", "bubble", w=320, h=170)

# thief furniture and gems
A("baoshi1.png", "caption", w=320, h=60, words="Grade 6 Bombs")

# ============================================================================ dialogs: level start / end
A("btn/BG01.png", "panel", w=640, h=840, color="#fbe3b0", border="#8a4a1a")
A("btn/BG02.png", "panel", w=470, h=110, color="#e9542a", border="#7a1a0a", radius=40, inner=False)
A("btn/BG03.png", "panel", w=540, h=210, color="#f3cf8a", border="#a0692a", inner=False)
A("btn/BG04.png", "panel", w=430, h=72, color="#7a4a2a", radius=30, inner=False)
A("btn/BG05.png", "panel", w=560, h=340, color="#f3cf8a", border="#a0692a")
A("btn/BG051.png", "panel", w=124, h=124, color="#fff4d6", border="#c08a3a", inner=False)
A("WK_N_star_BG.png", "panel", w=470, h=175, color="#7a4a2a", radius=60, inner=False, alpha=0.85)
for n, c, s in (("btn/star01.png", "gray", 118), ("btn/star03.png", "gray", 96), ("btn/star03_2.png", "gray", 96),
                ("btn/star02.png", "gold", 118), ("btn/star04.png", "gold", 96), ("btn/star04_2.png", "gold", 96)):
    A(n, "icon", w=s, h=s, icon="star" if c == "gold" else "star_gray", scale=0.47)
A("score.png", "caption", w=120, h=42, words="Score")
A("select booster.png", "caption", w=340, h=52, words="Select Boosters")
A("btn/back01.png", "button", w=110, h=90, color="orange", icon="back", shape="square")
A("btn/back02.png", "button", w=110, h=90, color="orange", icon="back", shape="square", pressed=True)
A("btn/cancel01.png", "button", w=72, h=72, color="red", icon="x", shape="circle")
A("play_01X.png", "button", w=300, h=104, color="green", caption="Play")
A("play_02X.png", "button", w=300, h=104, color="green", caption="Play", pressed=True)
A("btn/play_01.png", "button", w=270, h=96, color="green", caption="Play")
A("btn/play_02.png", "button", w=270, h=96, color="green", caption="Play", pressed=True)
A("btn/contitnue.png", "button", w=300, h=104, color="green", caption="Continue")
A("btn/contitnue_01.png", "button", w=300, h=104, color="green", caption="Continue", pressed=True)
A("btn/retry_01.png", "button", w=300, h=104, color="orange", caption="Retry")
A("btn/retry_02.png", "button", w=300, h=104, color="orange", caption="Retry", pressed=True)
A("share_01.png", "button", w=200, h=80, color="blue", caption="Share", icon="share")
A("share_02.png", "button", w=200, h=80, color="blue", caption="Share", icon="share", pressed=True)
A("btn/role01.png", "character", w=210, h=230, who="pepper", pose="cheer")
A("btn/juese01.png", "character", w=230, h=250, who="pepper", pose="surprised")
A("btn/failpose.png", "character", w=210, h=220, who="pepper", pose="cry")
A("btn/H.png", "icon", w=110, h=110, icon="heart", scale=0.42, badge="-1")
A("btn/R.png", "icon", w=110, h=110, icon="heart", scale=0.42, badge="+")
A("btn/out of moves_BG.png", "panel", w=620, h=440, color="#fbe3b0", border="#8a4a1a")
A("out of moves.png", "caption", w=400, h=62, words="Out of Moves")
A("word.png", "text_picture", w=480, h=90, words="Buy extra moves and\nkeep on growing!", dark=True)
A("5moves01.png", "button", w=200, h=112, color="orange", caption="+5\n40", icon="coin")
A("5moves02.png", "button", w=200, h=112, color="orange", caption="+5\n40", icon="coin", pressed=True)
A("15moves01.png", "button", w=200, h=112, color="purple", caption="+15\n80", icon="coin")
A("15moves02.png", "button", w=200, h=112, color="purple", caption="+15\n80", icon="coin", pressed=True)
A("btn_font/WHT_videoBtn.png", "button", w=300, h=100, color="teal", caption="Free +5 Moves", icon="video")
A("btn_font/WHT_VideogoldBtu.png", "button", w=300, h=100, color="teal", caption="Free +5 Gold", icon="video")
A("btn_font/WHT_VideoLifeBtu.png", "button", w=300, h=100, color="teal", caption="Free +1 Life", icon="video")
A("btn_font/WHT_videoguang.png", "glow", w=320, h=320)
A("btn_font/WHT_videospr.png", "icon", w=72, h=72, icon="video", bg="circle", bg_color="#e0443a", scale=0.34)
A("level faild.png", "caption", w=380, h=62, words="Level Failed", color="#ffe0d0", color2="#ff5a3a")
A("faild_word.png", "caption", w=440, h=90, words="Try again!", color="#ffffff", color2="#ffb0a0")
A("win/rewardTimeBG.png", "glow", w=560, h=560, rays=16, color="#ffe36a")
A("win/rewardTimeWord.png", "caption", w=560, h=130, words="Level Complete!")
A("TARGET_bg.png", "panel", w=660, h=440, color="#2a3f7a", border="#ffd36a")
A("level complete-BG.png", "panel", w=490, h=112, color="#e9542a", border="#7a1a0a", radius=44, inner=False)
A("btn/level complete-BG.png", "panel", w=490, h=112, color="#e9542a", border="#7a1a0a", radius=44, inner=False)
A("TARGET.png", "caption", w=220, h=60, words="Target")
A("btn/bgTarget.png", "panel", w=580, h=96, color="#5a3a8a", radius=40, inner=False)
A("level complete.png", "caption", w=400, h=62, words="Level Complete")
A("you are so cool.png", "caption", w=440, h=62, words="You are so cool!", color="#e0ffff", color2="#3ac0ff")
A("win/endGameWord.png", "caption", w=520, h=140, words="Well Done!")
A("btn/guang.png", "glow", w=720, h=720, rays=18, color="#fff7c0", alpha=0.55)

# ============================================================================ level map and hub
for n in range(1, 7):
    A("LevelScene/LevelScene_Bg%d.jpg" % n, "map_bg", w=800, h=1100, index=n - 1)
for n in range(1, 6):
    # the partial cover is taller than its section: it hangs 200 px into the open section
    # below and fades out there (its top is aligned with the section's top)
    A("LevelScene/LevelScene_bgGray%d_2.png" % n, "map_bg", w=800, h=1300, index=n, gray=True, partial=True)
for n in range(2, 6):
    A("LevelScene/LevelScene_bgGray%d_1.jpg" % n, "map_bg", w=800, h=1100, index=n, gray=True)
A("bt00.png", "level_button", folder="LevelScene", open=False)
A("bt01.png", "level_button", folder="LevelScene", open=True)
for i in range(3):
    A("btn/pingxing%d.png" % i, "icon", w=36, h=36, icon="star", scale=0.48)
A("map_tip.png", "carriage", folder="LevelScene", w=130, h=120)
A("lets_fun.jpg", "splash", w=800, h=1280)
A("btn/star.png", "icon", w=112, h=112, icon="star", bg="circle", bg_color="#6a3ac0", scale=0.34)
A("superl_mapbtn.png", "icon", w=134, h=134, icon="gift", bg="circle", bg_color="#ff4a7a", scale=0.34,
  caption="SALE")
A("btn/life.png", "icon", w=66, h=66, icon="heart", scale=0.48)
A("shop.png", "icon", w=112, h=112, icon="shop", bg="circle", bg_color="#f39a1e", scale=0.34, caption="Shop")
A("Daily_reward.png", "icon", w=112, h=112, icon="calendar", bg="circle", bg_color="#2fa0e0", scale=0.32,
  caption="Daily")
A("myBackPack.png", "icon", w=112, h=112, icon="backpack", bg="circle", bg_color="#47b83a", scale=0.34,
  caption="Bag")
A("xingdianfdsfs.png", "disc", w=40, h=40, color="#ff3b3b", mark="!")
A("btn_role01.png", "icon", folder="image", w=110, h=110, icon="video", bg="circle", bg_color="#e0443a",
  scale=0.34, caption="+5")
A("btn/Move_guangdian.png", "glow", w=70, h=70, rays=6)
A("btn/video_load_fail.png", "text_picture", w=440, h=80, words="The video is not ready.\nPlease try later.")
A("btn_font/loading.png", "spinner", w=96, h=96)
A("btn/play_life.png", "icon", w=60, h=60, icon="heart", scale=0.46)
A("e.png", "checkbox", w=46, h=46)

# lives dialog
A("Max.png", "icon", w=104, h=104, icon="heart", scale=0.4, badge="MAX", badge_color="#ff8a1a")
A("btn/2h.png", "icon", w=104, h=104, icon="clock", scale=0.44, label="2h")
A("btn/10.png", "icon", w=104, h=104, icon="heart", scale=0.4, badge="10", badge_color="#3a8af0")
A("word_01.png", "text_picture", w=270, h=76, words="Refill all lives", dark=True)
A("word_02.png", "text_picture", w=270, h=76, words="Unlimited lives\nfor 2 hours", dark=True)
A("word_03.png", "text_picture", w=270, h=76, words="Up to 10 lives", dark=True)
A("btn/jinbi10.png", "button", w=170, h=72, color="green", caption="200", icon="coin")
A("btn/jinbi20.png", "button", w=170, h=72, color="green", caption="500", icon="coin")
A("btn/jinbi30.png", "button", w=170, h=72, color="green", caption="1000", icon="coin")
A("You need more life.png", "caption", w=460, h=62, words="You need more lives")

# backpack
A("Package_bg.png", "panel", w=560, h=780, color="#fbe3b0", border="#8a4a1a")
A("Package_Txt.png", "caption", w=300, h=62, words="Backpack")
A("Package_PropBg.png", "panel", w=134, h=134, color="#fff4d6", border="#c08a3a", inner=False)
A("Package_Message.png", "panel", w=310, h=240, color="#ffffff", border="#3a5fc0")
A("PackageUse_btn.png", "button", w=170, h=64, color="green", caption="Use")

# rate
# (a dark panel: its white words stand out as the won dialog's captions do)
A("commentWord_01_BG.png", "panel", w=600, h=420, color="#2a3f7a", border="#ffd36a", ribbon="#e9542a",
  title="Rate Sprout", text_lines="Enjoying Sprout?\nPlease rate us!", text_size=44, icon=None)
A("receive01.png", "button", w=250, h=84, color="green", caption="Rate")
A("receive02.png", "button", w=250, h=84, color="green", caption="Rate", pressed=True)

# item and booster pictures (shop, level start, backpack)
ITEM_ICONS = {
    "btn/chuizi.png": "hammer", "btn/mofabang.png": "wand", "btn/shoujiping.png": "jar",
    "btn/baozu.png": "torch", "btn/shengzhangjisu.png": "potion", "btn/zd.png": "bomb",
    "btn/shizinengliang.png": "cross", "btn/shengmingyaoshui.png": "life_potion", "btn/cuihuaji.png": "potion",
    "btn/baozha.png": "bomb",
}
for n, ic in ITEM_ICONS.items():
    A(n, "icon", w=104, h=104, icon=ic, scale=0.4)

# ============================================================================ shop
A("shop/shop_BG.png", "panel", w=720, h=1040, color="#8a4a1a", border="#4a2208")
A("shop/shop_BG04.png", "panel", w=660, h=860, color="#fbe3b0", border="#8a4a1a")
for n, words, sel in (("COMBJNATION OF PROPS.png", "Packs", False), ("COMBJNATION OF PROPS2.png", "Packs", True),
                      ("PROPS.png", "Items", False), ("PROPS2.png", "Items", True),
                      ("GOLD.png", "Gold", False), ("GOLD2.png", "Gold", True)):
    A(n, "tab", w=200, h=72, words=words, selected=sel)
A("shop/GOLD_BG.png", "panel", w=600, h=136, color="#fff4d6", border="#c08a3a", inner=False)
for i, n in enumerate((2, 4, 6, 8, 10)):
    A("shop/jinbi0%d.png" % (i + 1), "icon", w=110, h=100, icon="coins", n=n, scale=0.45)
for p in ("0.99", "3.99", "5.99", "7.99", "14.99"):
    A("shop/gold%s.png" % p, "button", w=180, h=74, color="green", caption="$" + p)
for p in ("1.99", "4.99", "6.99"):
    A("shop/gold%s_01.png" % p, "button", w=180, h=74, color="green", caption="$" + p)
A("shop/shop_BG02.png", "panel", w=600, h=200, color="#fff4d6", border="#c08a3a", inner=False)
A("shop/COMBJNATION 01.png", "panel", w=124, h=124, color="#ffe9b0", border="#c08a3a", inner=False)
A("shop/COMBJNATION 02.png", "icon", w=44, h=44, icon="plus", bg="circle", bg_color="#f39a1e", scale=0.3)
for n, ic, extra in ((1, "hammer", {}), (2, "torch", {}), (3, "coins", {"n": 3}), (4, "jar", {}), (5, "potion", {}),
                     (6, "coins", {"n": 5}), (7, "cross", {}), (8, "torch", {}), (9, "coins", {"n": 8})):
    A("shop/shopdaoju%d.png" % n, "icon", w=104, h=104, icon=ic, scale=0.4, **extra)
A("shop/shop_BG03.png", "panel", w=290, h=210, color="#fff4d6", border="#c08a3a", inner=False)
A("lock/unlock01.png", "icon", w=124, h=124, icon="lock", bg="square", bg_color="#8a8f99", scale=0.3)
A("lock/unlockBG.png", "panel", w=124, h=44, color="#5a5f6a", radius=20, inner=False)
for n in (10, 12, 15, 18, 21, 22, 23):
    A("lock/%d.png" % n, "caption", w=100, h=40, words="Lv.%d" % n, color="#ffffff", color2="#ffe07a")
for n, lv in (("lock/word18.png", 16), ("lock/word21.png", 20), ("lock/word23.png", 22)):
    A(n, "text_picture", w=360, h=70, words="Unlocks at level %d" % lv)
A("lock/guideBG.png", "panel", w=470, h=120, color="#22306a", border="#ffd36a", inner=False, alpha=0.92)
A("props_s.png", "button", w=250, h=90, color="green", caption="Buy")
A("shop/props_s2.png", "icon", w=52, h=52, icon="coin", scale=0.46)
A("shop/guang.png", "glow", w=270, h=270)
A("shop/jia_01.png", "button", w=72, h=72, color="green", icon="plus", shape="circle", pressed=True)
A("shop/jia_02.png", "button", w=72, h=72, color="green", icon="plus", shape="circle")
A("shop/jian_01.png", "button", w=72, h=72, color="grey", icon="minus", shape="circle", disabled=True)
A("shop/jian_02.png", "button", w=72, h=72, color="red", icon="minus", shape="circle")
A("super_coin.png", "icon", atlas="super_sell", w=130, h=120, icon="coins", n=6, scale=0.46)
A("super_yaoping.png", "icon", atlas="super_sell", w=120, h=120, icon="potion", scale=0.44)

# ============================================================================ daily reward
for n, ic, extra in (("daily_jingbi", "coins", {"n": 4}), ("daily_chuizi", "hammer", {}), ("daily_pingzi", "jar", {}),
                     ("daily_shengming", "potion", {}), ("daily_mofaban", "wand", {}), ("daily_huoba", "torch", {})):
    A(n + ".png", "icon", atlas="daily_reward", folder="daily", w=112, h=112, icon=ic, scale=0.42, **extra)

# ============================================================================ star rewards
STAR_TIERS = [("1 Life Potion", "life_potion"), ("40 Gold", "coins"), ("60 Gold", "coins"),
              ("1 Potion", "potion"), ("1 Cross", "cross"), ("1 Torch", "torch"), ("1 Magic Wand", "wand"),
              ("100 Gold", "coins"), ("200 Gold", "coins"), ("300 Gold", "coins")]
for i, (words, _ic) in enumerate(STAR_TIERS):
    A("StarRewardSP_%d.png" % (i + 1), "caption", atlas="star_reward", folder="star", w=230, h=52, words=words,
      color="#ffffff", color2="#ffe07a")
A("starRewardNewBG.png", "panel", atlas="star_reward", folder="star", w=190, h=54, color="#2a3560", radius=24,
  inner=False)
A("starReward_owned.png", "caption", atlas="star_reward", folder="star", w=130, h=52, words="Owned",
  color="#d8ffb0", color2="#3ac23a")
A("starStarStarStar.png", "bar_overlay", atlas="star_reward", folder="star", w=182, h=46)
A("lingqugou222.png", "icon", atlas="star_reward", folder="star", w=76, h=76, icon="tick", scale=0.46)
A("booster_bg.png", "glow", folder="star", w=320, h=320, rays=14)
A("star/starrewardBG.png", "panel", w=620, h=144, color="#fff4d6", border="#c08a3a", inner=False)
A("star/lock.png", "icon", w=64, h=64, icon="lock", scale=0.42)
A("star/starrewardstar.png", "progress", w=174, h=32, color="#ffcc2a")
A("star/star2.png", "progress", w=174, h=32, color="#49b6ff")
A("star/star3.png", "progress", w=174, h=32, color="#c070ff")
for n, ic, extra in (("star/life5.png", "life_potion", {}), ("star/jinbi40.png", "coins", {"n": 2}),
                     ("star/jinbi60.png", "coins", {"n": 3}), ("star/starcuihuaji.png", "potion", {}),
                     ("star/starshizinengliang.png", "cross", {}), ("star/huoba.png", "torch", {}),
                     ("star/starshengzhangjisu.png", "wand", {}), ("star/jinbi100.png", "coins", {"n": 4}),
                     ("star/jinbi200.png", "coins", {"n": 6}), ("star/jinbi300.png", "coins", {"n": 8})):
    A(n, "icon", w=104, h=104, icon=ic, scale=0.4, **extra)

# ============================================================================ help pages
A("help/bg.png", "panel", w=700, h=1040, color="#fbe3b0", border="#8a4a1a")
for topic, title in (("pipei", "Match 3"), ("chengzhang", "Grow"), ("hanglie", "Rows & Columns"),
                     ("baoshi", None), ("lian5", "Five in a Row"), ("zuzhou", "The Thief")):
    A("help/%s2.png" % topic, "help_page", w=600, h=640, topic=topic)
    if title:
        A("%s1.png" % topic, "caption", w=340, h=60, words=title)
A("help/dian01.png", "disc", w=26, h=26, color="#f39a1e")
A("help/dian02.png", "disc", w=26, h=26, color="#8a8f99")
A("help/helpback01.png", "button", w=84, h=110, color="orange", icon="back", shape="square")
A("help/helpback02.png", "button", w=84, h=110, color="grey", icon="back", shape="square", disabled=True)
A("help/next01.png", "button", w=84, h=110, color="orange", icon="play", shape="square")
A("help/next02.png", "button", w=84, h=110, color="grey", icon="play", shape="square", disabled=True)

# ============================================================================ fonts
A("font/Scorefont3.fnt", "bmfont", size=40, fill=("#ffffff", "#ffe070"), outline="#4a2a00")
A("Scorefont4.fnt", "bmfont", size=44, fill=("#fff7a0", "#ff9a1a"), outline="#5a1a00")
A("btn_font/lifeAndGold.fnt", "bmfont", size=34, fill=("#ffffff", "#d8ecff"), outline="#1a2a5a")
A("btn_font/level.fnt", "bmfont", size=46, fill=("#ffffff", "#ffd36a"), outline="#7a1a0a")
A("btn/shop1.fnt", "bmfont", size=40, fill=("#fff7a0", "#ffb21a"), outline="#5a2a00")
A("btn/shop2.fnt", "bmfont", size=30, fill=("#ffffff", "#ffe8b0"), outline="#6a3a10")
A("font1.fnt", "bmfont", size=34, fill=("#ffffff", "#f0f0ff"), outline="#2a2a4a")
A("w9_BG.ttf", "ttf", src="DejaVuSans-Bold.ttf")

# ============================================================================ particles, armatures, layouts
for n in ("bianshen", "explosion_1", "shangshengxingxing", "shoujinengliang", "xiaochuxingxing2", "zhipianfei-bai"):
    A("particle/%s.plist" % n, "particle", emitter=n)
for n in ("lajiao", "huaijuese"):
    A(n + ".ExportJson", "armature", folder="image", armature=n)
for n in ("chuizi", "tuishou", "NewAnimation", "leveldh"):
    A("animation/%s/%s.ExportJson" % (n, n), "armature", armature=n)
A("csb/DailyLayer.csb", "layout", layout="daily")
A("csb/SuperSell.csb", "layout", layout="supersell")

# ============================================================================ sounds and music
SOUNDS = {
    "Btn_click.mp3": "click", "Swap.mp3": "swap", "Matchsuc.mp3": "match", "MatchLevel5.mp3": "match5",
    "PepperLevelAdd.mp3": "levelup", "PepperBomb.mp3": "pepper_bomb", "PowerWff.mp3": "power",
    "iceBroken.mp3": "ice", "StoneBroken_True.mp3": "stone_true", "StoneBroken.mp3": "hammer",
    "toubaoshi.mp3": "drop", "MoveWinAction1.mp3": "winmove", "eat.mp3": "eat", "switch.mp3": "switch",
    "CollectTarget.mp3": "collect", "event_level_fail.mp3": "level_fail", "FormTarget.mp3": "form",
    "StealPepper.mp3": "steal", "witch_dizziness.mp3": "dizzy", "bomb.mp3": "prop_bomb",
    "PorpMagicWand.mp3": "wand", "PropCollect.mp3": "prop_collect", "interface.mp3": "interface",
    "pingStar.mp3": "ping_star", "LevelComplete.mp3": "level_complete", "YouAreSoCool.mp3": "so_cool",
    "fail.mp3": "fail", "Victory.mp3": "victory", "AddGold.mp3": "gold", "get_good.mp3": "praise2",
    "get_excellent.mp3": "praise3", "get_amazing.mp3": "praise4", "10Bomb_1.mp3": "chain1",
    "10Bomb_2.mp3": "chain2", "10Bomb_3.mp3": "chain3", "10Bomb_4.mp3": "chain4",
    "five_erase.mp3": "five", "ShackleBroken.mp3": "shackle",
}
for n, r in SOUNDS.items():
    A(n, "sound", recipe=r)
A("Level_bg.mp3", "music", song="map")
A("Game_bg.mp3", "music", song="game")
A("GameWin_Bg.mp3", "music", song="win")


def by_path():
    return {a["path"]: a for a in ASSETS}
