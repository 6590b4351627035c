#pragma once
// The editor's calls to the form checker, all in this one place: a check runs on a thread of its
// own beside the frame loop, and the editor looks for its verdict now and then.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "editor/FormAsset.h"
#include "play/FormFile.h"

namespace ts {

class ComponentRegistry;

// One check of a form; the thread keeps it alive until it is done.
class EditorCheck {
public:
    // Starts checking `form` on its own thread.
    [[nodiscard]] static std::shared_ptr<EditorCheck> Start(formcheck::Form form);
    [[nodiscard]] bool Done() const { return done.load(std::memory_order_acquire); }
    // Valid once Done().
    [[nodiscard]] const formcheck::Report& Result() const { return report; }
    // Cuts the solver short; the thread then ends on its own.
    void Stop() { stop = true; }

    std::string saved;  // for a save's check: what was saved where (the message's first part)

private:
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    formcheck::Report report;
};

// The design as the checker's records, as a saved form would be read back (no file needed).
[[nodiscard]] formcheck::Form CheckerForm(const std::vector<DesignTile>& tiles, const std::string& name);
// A saved form read back through the game's own loader; throws std::runtime_error.
[[nodiscard]] formcheck::Form ReadBack(const std::string& file, const std::string& assetRoot,
                                       const ComponentRegistry& registry);

// The checker's verdict on a saved form, in a few lines for the screen.
[[nodiscard]] std::string Verdict(const formcheck::Report& r);
// The verdict beside the grid while designing: one short line (whether it can be won).
[[nodiscard]] std::string LiveVerdict(const formcheck::Report& r);

}  // namespace ts
