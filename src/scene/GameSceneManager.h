// The game scene's controller on "GameMain": it plays the queue of event
// steps one per frame while holding the scene lock, shows the current area
// (background and objects) and moves between areas, and answers the scene's
// buttons (move down, back, hint, share, review). Everything that happens
// over time in a view goes through its queue.
#pragma once
#include <string>
#include <vector>

#include "inventory/InventoryHost.h"
#include "engine/Component.h"
#include "engine/EscapeResponse.h"
#include "scene/EventContainer.h"

namespace kel {

class ItemController;
class GameManager;

class GameSceneManager : public Component, public InventoryHost {
public:
    const char* typeName() const override { return "GameSceneManager"; }
    void describe(Fields& f) override;
    void methods(Methods& m) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Scene objects, set in the scene data.
    ObjRef gameMainObject;
    ObjRef moveDownButtonObj;
    ObjRef backButtonObj;
    ObjRef hintButtonObj;
    ObjRef shareButtonObj;
    ObjRef backGounrdImageObj;
    ObjRef fakeBgImageObj;
    ObjRef windowFadePanelObj;
    ObjRef tyutrialPanel;
    ObjRef itemContloller;
    ObjRef touchBlocker;
    ObjRef flashPanel;
    ObjRef textPanel;
    ObjRef endingPanel;
    ObjRef endingPanelTitlelogo;
    ObjRef hintPanel;

    // Own state.
    std::vector<EventContainer> _eventList;  // first in, first out
    std::vector<ObjRef> _objectList;         // objects of the current area
    int _gameLock = 0;
    int _eventLock = 0;
    int _eventPlaying = 0;
    int _eventCounter = 0;
    int _noMoveSound = 0;
    int _showTxtNo = 0;
    float startedTime = 0;

    // Event player and locks.
    void playEvent(const EventContainer& eventContainer);
    void onLock();
    void onLockWithGrayBtn() override;
    void unLock() override;

    // Small operations used by steps and responses.
    void playSound(const std::string& str) override;
    void flash();
    void itemSetEffect();
    void getItem(int itemNo);
    void removeItem(int itemNo);
    void pushTyutrialPanel();

    // Areas and transitions.
    void refreshBackGround();
    void changeBg(const std::string& bgfileName);
    void setEventObject();
    /// Creates "Prefabs/NAME" as an object of the current area; null when
    /// the template is missing.
    GameObject* makeEventObj(const std::string& str);
    void removeEventObject();
    void transitionArea(int areaNo);
    void transitionAreaFade(int areaNo);
    void transitionAreaFadeDeep(int areaNo);
    void transitionAreaZoom(int areaNo, Vec2 evPoint);
    void transitionAreaFade2(int areaNo);
    void pushMoveDown();
    void pushBackButton();

    // Messages, hints and the other buttons.
    void showTextMessage(const std::string& message);
    void setHintMessage();
    void pushHintButton();
    void pushHint_Yes();
    void pushHint_No();
    void pushShareButton();
    void pushReviewButton();
    void testItemBox1();
    void testItemBox2();
    void testItemBox3();
    void testItemBox4();
    void testItemBox5();

    /// The inventory controller of `itemContloller`, or null.
    ItemController* itemController() const;
    /// True while a message is on the bar (appearing, readable or leaving).
    bool messageShown() const;

private:
    void beginTransition(int areaNo);
    void fadeTransition(int areaNo, float coverTime, float holdTime, bool interstitial);
    void setButtonsPressable(bool on);
    void runEventPlayer();
    void spawnTapEffect();
    void pollRewards();
    bool sceneIdle() const;
    void startTutorial();
    void startEnding();
    void hideEndingButtons();
    void changeBgPath(const std::string& path);

    void holdCommits(bool on);

    bool noAdFront_ = false;
    bool holdingCommits_ = false;
    EscapeResponse escape_;  // the desktop's Escape answers the hint question "no"  // a running script holds the progress record's commits
};

}  // namespace kel
