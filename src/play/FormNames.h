#pragma once
// What a form is called: the title its file gives it for the form list, and the numbers of the
// player's own forms, which keep clear of the shipped ones.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ts {

class Engine;

// Shipped forms are numbered from 1 up; the player's own (saved by the layout editor) from here
// on, so a form the game ships later never takes the name of one a player made.
inline constexpr int kFirstUserFormNumber = 1001;
[[nodiscard]] constexpr bool IsUserFormNumber(int number) { return number >= kFirstUserFormNumber; }
// The number a new form of the player's takes, given the numbers its size holds now: one past
// the highest of the player's range, so a number once given is not given again while its file
// is there.
[[nodiscard]] int NextUserFormNumber(const std::vector<int>& taken);

// The title a form file gives its layout ("Cushion", "Owl"): the root's "title". Empty when
// the form has none (the player's own forms, older files) or there is no such form.
[[nodiscard]] std::string FormTitle(const nlohmann::ordered_json& form);
[[nodiscard]] std::string FormTitle(Engine& engine, const std::string& size, int number);

}  // namespace ts
