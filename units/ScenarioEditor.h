#pragma once
// Whether the scenario editor's part is writing: this program makes no
// editor, and the scenario builder (tools/scenarios) stands in for it. The
// game file's writer sets it for as long as it writes the scenario form.

// True while a scenario is written: each vehicle is written asking for its
// mistaken identities anew (mistaken type -1), so that every play of the
// scenario makes its own as it loads.
extern bool gEditorWritesScenario;
