// The sweeps register one test per class they walk once the modules have
// started: the registries they read are filled by the modules' steps, which
// run after the test framework has read its arguments.
#pragma once

void RegisterEditorSweep();
void RegisterBarSweep();
void RegisterComponentSweep();
void RegisterPlatformSweep();
