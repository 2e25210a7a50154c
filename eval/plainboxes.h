#pragma once
// Message boxes for the start-up texts until the widget library's windows take over.
void InstallPlainBoxes();
