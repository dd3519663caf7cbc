// Shared by the tree's tests: an open toolkit with the extra controls, a log of the tree's
// callbacks with the results they are to give, trees built from outlines, and a shown tree.
#pragma once

#include "tests/zan/controls/zan_controls_fixture.h"
#include "zan/controls/zan_tree.h"

#include <map>
#include <string>
#include <vector>

class ZanTreeTest : public ZanControlsFixture {
  protected:
    void SetUp() override;
    // Every callback of the tree set to a logging function ("t_selection", "t_open", ...).
    void callbacks_set(ZanElement *tree);
    // A shown dialog holding the tree at the size, settled.
    ZanElement *shown(ZanElement *tree, int width = 200, int height = 200);
};

// What the logging callbacks were called with, one line each: "selection 2 1", "open 3",
// "close 1", "execute 4", "rename 2 a", "right 0  C   D".
extern std::vector<std::string> tree_log;
// What a logging callback answers, by the start of its line ("selection 2 1" or "selection");
// -2 otherwise.
extern std::map<std::string, int> tree_results;

// A new tree holding the outline: one line per node after the root, the depth in leading
// spaces (one per level below the root), 'B' or 'L', then the name ("B a", " L b").
ZanElement *tree_build(const std::vector<std::string> &outline);
// The marked ids as "0 3 4".
std::string tree_marks(ZanElement *tree);
// The tree's key and button callbacks as the toolkit calls them.
int tree_key(ZanElement *tree, const char *key_name);
void tree_press(ZanElement *tree, int button, int x, int y, const char *status);
