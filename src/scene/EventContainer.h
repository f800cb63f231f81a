// One step of an event script: what the game scene does next over time (a
// message, a pause, a sound, a move). Whoever builds a script fills the
// fields its kind reads and appends it to GameSceneManager::_eventList.
#pragma once
#include <cstdint>
#include <string>

#include "engine/Catalogue.h"
#include "engine/Math.h"

namespace kel {

struct EventContainer {
    enum EVENT_ID : int32_t {
        EVENT_NON = 0,
        EVENT_WAIT = 1,
        EVENT_MESSAGE = 2,
        EVENT_AREATRAN = 3,
        EVENT_AREATRAN_FADE = 4,
        EVENT_AREATRAN_ZOOM = 5,
        EVENT_PLAYSOUND = 6,
        EVENT_GETITEM = 7,
        EVENT_REMOVEITEM = 8,
        EVENT_UNLOCK = 9,
        EVENT_CHANGE_BG = 10,
        EVENT_AREATRAN_FADE_DEEP = 11,
        EVENT_FLASH = 12,
        EVENT_EVENTSWITH = 13,
        EVENT_ENDING = 14,
        EVENT_TYUTRIAL = 15,
        EVENT_ENDING_BEFORE = 16,
    };

    EVENT_ID evID = EVENT_NON;
    int32_t evInt = 0;     // area, item or switch number
    int32_t evInt2 = 0;    // switch value
    float evFloat = 0;     // wait seconds
    std::string evString;  // message, sound name or background name
    std::string evString2;
    Vec2 evPoint{0, 0};  // where a zoom starts, in the view's local units

    // Shorthands for script builders; each fills only what its kind reads.
    static EventContainer make(EVENT_ID id) {
        EventContainer e;
        e.evID = id;
        return e;
    }
    static EventContainer wait(float seconds) {
        EventContainer e = make(EVENT_WAIT);
        e.evFloat = seconds;
        return e;
    }
    /// A message, in the player's language from the moment it is queued.
    static EventContainer message(const std::string& text) {
        EventContainer e = make(EVENT_MESSAGE);
        e.evString = catalogue::tr(text);
        return e;
    }
    static EventContainer sound(std::string name) {
        EventContainer e = make(EVENT_PLAYSOUND);
        e.evString = std::move(name);
        return e;
    }
    static EventContainer withInt(EVENT_ID id, int32_t value) {
        EventContainer e = make(id);
        e.evInt = value;
        return e;
    }
    static EventContainer eventSwitch(int32_t sw, int32_t value) {
        EventContainer e = make(EVENT_EVENTSWITH);
        e.evInt = sw;
        e.evInt2 = value;
        return e;
    }
    static EventContainer changeBg(std::string file) {
        EventContainer e = make(EVENT_CHANGE_BG);
        e.evString = std::move(file);
        return e;
    }
};

}  // namespace kel
