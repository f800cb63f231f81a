// The desktop's question before the game ends: Escape with nothing open
// asks it, in a small yes/no panel (the template "Prefabs/LeaveDialog").
// A phone's back key never asks: it leaves, as before.
#pragma once
#include "engine/Component.h"
#include "engine/EscapeResponse.h"

namespace kel {

class LeaveDialog : public Component {
public:
    const char* typeName() const override { return "LeaveDialog"; }
    void methods(Methods& m) override;

    /// Shows the question over whatever scene is up, unless it is already
    /// shown. Without the template it logs and leaves at once, as Escape
    /// did before there was a question.
    static void ask();
    /// True while the question is on screen.
    static bool shown();

    /// "Yes": the game ends as when the window is closed.
    void answerYes();
    /// "No", also Escape again: the panel goes, the game goes on.
    void answerNo();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    EscapeResponse escape_;
};

}  // namespace kel
