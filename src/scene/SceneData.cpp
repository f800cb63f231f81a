/*
 * Answers the scene's lookups from constant data: an area number gives a background path, template
 * names or the next area down, and the switches give a hint. No game state is kept here; current
 * switch values come in through the function passed to hintTextsFor. The template and hint tables
 * are local statics, built on first use and handed out by const reference, while scripts and text
 * lists are built anew on each call.
 */
#include "scene/SceneData.h"

#include <map>

#include "state/Enums.h"

namespace kel {

// The conditional picks only the prefix, with or without a padding zero: 7 gives
// "Images/map_07_01" and 12 gives "Images/map_12_01". The number is used as given, with no range
// check.
std::string areaBackgroundPath(int area) {
    return (area < 10 ? "Images/map_0" : "Images/map_") + std::to_string(area) + "_01";
}

const std::vector<std::string>& areaTemplates(int area) {
    static const std::map<int, std::vector<std::string>> sets = {
        {AREA_A_WINDOWSIDE,
         {"openingObj", "futonPf", "houkiPf", "jyaguchiPf", "goSenmenA_Pf", "shokujiPf", "tanaPf",
          "tetsugoushiPf", "toirePf", "tvPf", "zoukinPf", "tatamiPf", "anaPf"}},
        {AREA_A_DOORSIDE, {"shokujiguchiPf", "notePf", "yogorePf"}},
        {AREA_GOMIHAKO, {"tumaPf"}},
        {AREA_YOGOREKABE, {"yogoreZoomPf"}},
        {AREA_SYOKUJIMADO, {"hariPf", "shokujiZoomPf"}},
        {AREA_DESK, {"shokujiDeskPf"}},
        {AREA_NOTE, {"noteZoomPf"}},
        {AREA_TV, {"tvmonitorPf"}},
        {AREA_HUTON, {"futonZoomPf"}},
        {AREA_SENMENDAI_A, {"jyaguchiZoomAPf"}},
        {AREA_TOIRE, {"tankPf"}},
        {AREA_TOIRE_TANK, {"himoPf"}},
        {AREA_WINDOW, {"tetsuzoomPf"}},
        {AREA_B_WINDOWSIDE, {"jyaguchibPf", "tana_b_Pf", "ana_b_Pf", "nankinPf", "gimic16Pf", "gimicbarPf"}},
        {AREA_GIMIC_4POLL, {"gimic4Pf"}},
        {AREA_GIMIC_16BUTTON, {"gimic16ZoomPf"}},
        {AREA_GIMIC_COLORBAR, {"gimicBarZoomPf"}},
        {AREA_NANKINBOX, {"nankinZoomPf"}},
        {AREA_GARDEN_WALLSIDE, {"hashigoPf"}},
        {AREA_GARDEN_BILLSIDE, {"sotomadoPf", "tetsugoushiBsotoPf"}},
        {AREA_B_DOORSIDE, {"tsukuePf", "gomihakoPf", "enpitsuPf"}},
        {AREA_SENMENDAI_B, {"jyaguchiZoomBPf"}},
        {AREA_ENDING, {"endingObj"}},
    };
    // Static because the function returns a reference: a local empty vector would be gone by the
    // time the caller reads it. AREA_TANA, for one, ends up here.
    static const std::vector<std::string> none;
    auto it = sets.find(area);
    return it == sets.end() ? none : it->second;
}

// Close-up views lead back one level at a time: AREA_TOIRE_TANK goes to AREA_TOIRE, and from there
// to AREA_A_WINDOWSIDE. The two sides of a room, and of the garden, point at each other, so
// repeated moves turn back and forth. A new area needs its own case, or it falls to the default.
int moveDownTarget(int area) {
    switch (area) {
        case AREA_A_TUTRIALROOM:
            return AREA_A_WINDOWSIDE;
        case AREA_A_WINDOWSIDE:
            return AREA_A_DOORSIDE;
        case AREA_A_DOORSIDE:
            return AREA_A_WINDOWSIDE;
        case AREA_GOMIHAKO:
            return AREA_B_DOORSIDE;
        case AREA_YOGOREKABE:
            return AREA_A_DOORSIDE;
        case AREA_SYOKUJIMADO:
            return AREA_A_DOORSIDE;
        case AREA_DESK:
            return AREA_A_WINDOWSIDE;
        case AREA_NOTE:
            return AREA_A_DOORSIDE;
        case AREA_TV:
            return AREA_A_WINDOWSIDE;
        case AREA_HUTON:
            return AREA_A_WINDOWSIDE;
        case AREA_SENMENDAI_A:
            return AREA_A_WINDOWSIDE;
        case AREA_TOIRE:
            return AREA_A_WINDOWSIDE;
        case AREA_TOIRE_TANK:
            return AREA_TOIRE;
        case AREA_TANA:
            return AREA_A_WINDOWSIDE;
        case AREA_WINDOW:
            return AREA_A_WINDOWSIDE;
        case AREA_B_WINDOWSIDE:
            return AREA_B_DOORSIDE;
        case AREA_GIMIC_4POLL:
            return AREA_B_WINDOWSIDE;
        case AREA_GIMIC_16BUTTON:
            return AREA_B_WINDOWSIDE;
        case AREA_GIMIC_COLORBAR:
            return AREA_B_WINDOWSIDE;
        case AREA_NANKINBOX:
            return AREA_B_WINDOWSIDE;
        case AREA_GARDEN_WALLSIDE:
            return AREA_GARDEN_BILLSIDE;
        case AREA_GARDEN_BILLSIDE:
            return AREA_GARDEN_WALLSIDE;
        case AREA_B_DOORSIDE:
            return AREA_B_WINDOWSIDE;
        case AREA_SENMENDAI_B:
            return AREA_B_WINDOWSIDE;
        default:
            return AREA_A_TUTRIALROOM;  // the ending view, and anything unknown
    }
}

// Row order is part of the meaning, since an earlier row hides the later ones while it fits. Where
// a switch has two rows, 0 comes before 1: with EVSW_ITEM_SYOKUJI at 0 the player is told to fetch
// the meal, at 1 to put it on the desk, and at any other value both rows are passed.
const std::vector<HintRow>& hintTable() {
    // Tried from the top: each row is the next thing the player has not done yet.
    static const std::vector<HintRow> rows = {
        {EVSW_ITEM_ZOUKIN, 0, EVSW_ITEM_HOUKI, {"部屋を歩き回り、\n使える道具を探してみよう"}},
        {EVSW_ITEM_HIMO, 0, -1, {"トイレを詳しく調べてみよう"}},
        {EVSW_ITEM_KINOBOU, 0, -1, {"布団をよく調べてみよう"}},
        {EVSW_ITEM_SYOKUJI, 0, -1, {"食事の時間だ\nドア横の食事窓から受け取ろう"}},
        {EVSW_ITEM_SYOKUJI, 1, -1, {"食事の時間だ\n食事を机に置こう"}},
        {EVSW_ITEM_OMOCHI, 0, -1, {"食事の中になにか\n使えそうなものはないか"}},
        {EVSW_CHECK_KAGITUME, 0, -1, {"食事の窓から廊下が覗けるな"}},
        {EVSW_ITEM_HOUKI_HIMO, 0, -1, {"廊下に落ちているものを拾おう", "ホウキと道具を組み合わせよう"}},
        {EVSW_ITEM_HOUKI_HIMO_OMOCHI,
         0,
         -1,
         {"廊下に落ちているものを拾おう", "ヒモの先に粘着力のあるものを"}},
        {EVSW_ITEM_KAGIZUME, 0, -1, {"おもち付きヒモで\n廊下に落ちているものを拾おう"}},
        {EVSW_ITEM_TATAMI_KAGI, 0, -1, {"拾った針を使うため\n道具を組み合わせてみよう"}},
        {EVSW_ITEM_TATAMI_KAGI, 1, -1, {"畳カギを作り上げた\nこれで畳をひっくり返せる"}},
        {EVSW_ITEM_JYAGUCHI, 0, -1, {"隣の独房に蛇口がある\nハンドルを回し続けてみよう"}},
        {EVSW_ITEM_JYAGUCHI, 1, -1, {"蛇口のハンドルを\n最初の独房で使えないか"}},
        {EVSW_ITEM_ZOUKIN_WET, 0, -1, {"水が使えるようになった\n雑巾を濡らしておこう"}},
        {EVSW_ITEM_ZOUKIN_WET, 1, -1, {"濡らした雑巾で\n汚れを落とせるはずだ"}},
        {EVSW_ITEM_TSUMAYOUJI, 0, -1, {"隣の独房の\nゴミ箱を漁ってみよう"}},
        {EVSW_ITEM_ENPITSU, 0, -1, {"隣の独房の床を\nしっかり探してみよう"}},
        {EVSW_ITEM_DESK_FOOT, 0, -1, {"隣の独房の\n机を調べてみよう"}},
        {EVSW_ITEM_OHASHI, 0, -1, {"食事の中に\nまだ使えるものがありそうだ"}},
        {EVSW_ITEM_DRIVER,
         0,
         -1,
         {"隣の独房の右にある\n棚の仕掛けを解く",
          "汚れを拭いた壁に書かれていた\n図形通りに道具を設置しよう"}},
        {EVSW_GIMIC_POWER_ON,
         0,
         -1,
         {"隣の独房の床にある\n左側の仕掛けを解く", "ドライバーで\n電源をいれることができそうだ"}},
        {EVSW_ITEM_VIDEOTAPE,
         0,
         -1,
         {"隣の独房の床にある\n左側の仕掛けを解く", "ボタンを押し、本棚の本と\n同じ色の並びに合わせる"}},
        {EVSW_ITEM_VIDEOTAPE, 1, -1, {"ビデオテープを再生してみよう"}},
        {EVSW_ITEM_NANKIN_KAGI,
         0,
         -1,
         {"隣の独房の床にある\n正面奥の仕掛けを解く",
          "ビデオの画面とノートの図形を\n両方合わせて入力しよう"}},
        {EVSW_ITEM_ROPE, 0, -1, {"カギで開けられる箱を探せ"}},
        {EVSW_ITEM_TETUGOUSHI, 0, -1, {"ドライバーを使い\n窓から脱出しよう"}},
        {EVSW_ITEM_TETUGOUSHI2, 0, -1, {"ドライバーを使い、外から\nもう１つの鉄格子も外そう"}},
        {EVSW_ITEM_HASHIGO, 0, -1, {"鉄格子とロープを組み合わせ\nハシゴを作ろう"}},
        {EVSW_ITEM_HASHIGO, 1, -1, {"ハシゴを使い脱出だ！"}},
    };
    return rows;
}

std::vector<std::string> hintTextsFor(const std::function<int(int)>& sw) {
    for (const HintRow& row : hintTable()) {
        // The match is exact, and either switch is enough: the first row still fits with
        // EVSW_ITEM_ZOUKIN at 1 while EVSW_ITEM_HOUKI is 0. Testing orSw >= 0 first keeps sw from
        // being asked for switch -1.
        bool fits = sw(row.sw) == row.value || (row.orSw >= 0 && sw(row.orSw) == row.value);
        if (fits) return row.texts;
    }
    return {};
}

// Texts come in table order and repeats stay in, since some lines are shared by two rows.
std::vector<std::string> allHintTexts() {
    std::vector<std::string> out;
    for (const HintRow& row : hintTable()) out.insert(out.end(), row.texts.begin(), row.texts.end());
    return out;
}

// List order is playing order once queued. Each wait delays the step written after it, and the
// five waits add up to 4.8.
std::vector<EventContainer> openingScript() {
    using E = EventContainer;
    return {
        E::wait(1.8f), E::message("「ここがお前の部屋だ、入れ」"),
        E::wait(0.2f), E::sound("jailclose"),
        E::wait(1.5f), E::message("なんで俺がこんなことに"),
        E::wait(0.5f), E::message("こんな刑務所、脱出してやるぞ"),
        E::wait(0.8f), E::make(E::EVENT_TYUTRIAL),
    };
}

std::vector<EventContainer> endingScript() {
    using E = EventContainer;
    return {E::make(E::EVENT_ENDING_BEFORE), E::wait(2.5f), E::make(E::EVENT_ENDING)};
}

// Steps of other kinds are skipped: openingScript() yields three texts and endingScript() none.
std::vector<std::string> scriptTexts(const std::vector<EventContainer>& script) {
    std::vector<std::string> out;
    for (const EventContainer& e : script)
        if (e.evID == EventContainer::EVENT_MESSAGE) out.push_back(e.evString);
    return out;
}

const char* const kRewardErrorText = "再生エラーが発生しました\n時間をおいて再度お試し下さい";

std::string shareText(const std::string& downloadLink) {
    return "Kelvarro\n[iOS/Android] " + downloadLink + "\n";
}

}  // namespace kel
