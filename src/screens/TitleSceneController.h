// The title screen: continue, a new game (asking first when it would throw
// away a game in progress), the maker's other games, the privacy page and
// sharing. A start is accepted once; the buttons then stop and the screen
// fades into the opening text or the game after a short pause.
#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/EscapeResponse.h"

namespace kel {

class TitleSceneController : public Component {
public:
    static constexpr float kShortWait = 1.3f;  // continue, and the first new game
    static constexpr float kLongWait = 2.0f;   // a new game straight into the game scene

    const char* typeName() const override { return "TitleSceneController"; }
    void describe(Fields& f) override;
    void methods(Methods& m) override;
    void Start() override;
    void OnDestroy() override;

    ObjRef shareBtn;
    ObjRef startBtn;
    ObjRef newGameBtn;
    ObjRef anotherBtn;
    ObjRef popUpWin;
    /// Set once a start is accepted; the scene is left before it would clear.
    bool gameLock = false;

    // Tap handlers; the starting ones get the tapped button's object.
    void pushStartBtn(GameObject* obj);
    void pushNewGameBtn(GameObject* obj);
    void pushYesBtn_NewGame(GameObject* obj);
    void pushNoBtn_NewGame(GameObject* obj);
    void pushAnotherGameBtn();
    void pushShareBtn();
    void pushPrivacyBtn();

    void buttonStop();
    void playSound(const std::string& str);

    /// The store's page of the maker's games.
    static std::string developerPageUrl();
    /// The text handed to the share sheet.
    static std::string shareText();

private:
    EscapeResponse escape_;  // the desktop's Escape answers the pop-up "no"

    void showPressed(GameObject* obj);
    void fadeLater(float seconds, const std::string& scene);
};

}  // namespace kel
