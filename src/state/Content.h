// The game's content lists: every view, progress switch, item, escape object,
// combine recipe and hint row, each declared once in "content.json" with what
// belongs to it. Counts, ranges, name tables and pictures are taken from
// here; the code's enumerations are made from the same file by the build.
// A maker's additions ("additions.json" in an extra asset folder) are merged
// in at load, so new content needs no code.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kel {

/// A view of the game scene.
struct AreaEntry {
    int no = 0;
    std::string name;
    std::string view;                    ///< what the player looks at, for makers
    std::string background;              ///< picture drawn behind the objects
    int moveDown = 0;                    ///< where the move-down arrow leads
    std::vector<std::string> templates;  ///< the object set, in creation order
    bool start = false;                  ///< the view of a new game
    bool ending = false;                 ///< the ending view
};

/// A progress switch: an index into the saved switch list.
struct SwitchEntry {
    int no = 0;
    std::string name;
};

/// An item the bar can carry.
struct ItemEntry {
    int no = 0;
    std::string name;
    std::string what;
    int sw = -1;          ///< the switch that follows it: GET when gained, SET when used up
    std::string icon;     ///< bar icon
    std::string picture;  ///< item window picture
};

/// An escape object (the `_objId` of a template).
struct ObjectEntry {
    int id = 0;
    std::string name;
    std::string what;
    std::string templ;  ///< the template that holds it ("" for none)
    int leadsTo = -1;   ///< a way to this view, taken with any item selected
    bool deep = false;  ///< the way is a deep fade rather than a cut
    int gives = 0;      ///< an item picked up with one tap; shown while its switch is NON
    bool taps = true;   ///< false: the object itself answers no tap
    /// (switch, value) pairs that must all hold for the object to be in its
    /// view when the view is entered; otherwise it is gone.
    std::vector<std::pair<int, int>> shownWhile;
};

/// Two items combined in the item window make a third.
struct RecipeEntry {
    int first = 0;
    int second = 0;
    int makes = 0;
};

/// One hint: it fits when switch `sw` holds `value` (or, when `orSw` is
/// set, switch `orSw` does) and every (switch, value) of `also` holds too.
struct HintRow {
    int sw = 0;
    int value = 0;
    int orSw = -1;
    std::vector<std::pair<int, int>> also;
    std::vector<std::string> texts;
};

/// Whether `row` fits the switches read through `sw`.
bool hintFits(const HintRow& row, const std::function<int(int)>& sw);

/// Rows of a name table: (number, name) for every entry of one list.
using NameTable = std::vector<std::pair<int, const char*>>;

/// The lists as loaded. Entries are sorted by their numbers.
class Content {
public:
    const std::vector<AreaEntry>& areas() const { return areas_; }
    const std::vector<SwitchEntry>& switches() const { return switches_; }
    const std::vector<ItemEntry>& items() const { return items_; }
    const std::vector<ObjectEntry>& objects() const { return objects_; }
    const std::vector<RecipeEntry>& recipes() const { return recipes_; }
    const std::vector<HintRow>& hints() const { return hints_; }

    /// The entry of a number, or null when the lists have none.
    const AreaEntry* area(int no) const;
    const SwitchEntry* eventSwitch(int no) const;
    const ItemEntry* item(int no) const;
    const ObjectEntry* object(int id) const;
    /// The recipe of a pair in either order, or null.
    const RecipeEntry* recipeFor(int a, int b) const;

    /// The length the saved switch list is padded to: one past the highest switch.
    int switchCount() const;
    /// The view of a new game, and the ending view.
    int startArea() const { return startArea_; }
    int endingArea() const { return endingArea_; }

    /// Name tables for the data and the drive script; the item table also
    /// names ITEM_NON (0). Valid until the next load.
    const NameTable& areaNames() const { return areaNames_; }
    const NameTable& switchNames() const { return switchNames_; }
    const NameTable& itemNames() const { return itemNames_; }
    const NameTable& objectNames() const { return objectNames_; }

    /// Every error line of the last load (each also logged).
    const std::vector<std::string>& errors() const { return errors_; }
    /// Whether the game's own lists were read at all.
    bool loaded() const { return loaded_; }

private:
    friend class ContentLoader;
    void index();

    std::vector<AreaEntry> areas_;
    std::vector<SwitchEntry> switches_;
    std::vector<ItemEntry> items_;
    std::vector<ObjectEntry> objects_;
    std::vector<RecipeEntry> recipes_;
    std::vector<HintRow> hints_;
    int startArea_ = 1;
    int endingArea_ = 0;
    NameTable areaNames_, switchNames_, itemNames_, objectNames_;
    std::vector<std::string> errors_;
    bool loaded_ = false;
};

/// The lists in force. Loaded on first use from the asset root when nothing
/// was loaded yet (and again after a failed load once the file system changed).
const Content& content();

/// (Re)loads the lists from the file system's assets: "content.json", then,
/// when the assets hold one, "additions.json" merged in. An entry with an
/// unknown reference, a duplicate number or name, or a missing field is
/// left out with an error line naming the file and the entry. False when
/// anything was left out or a file was unreadable.
bool loadContent();

/// Loads the lists from texts instead of files (tests): `additions` may be empty.
bool loadContentFrom(const std::string& base, const std::string& additions);

}  // namespace kel
