// The start-up steps that run, in a fixed order, before the program entry
// obtains the application object.
#pragma once

namespace corvane {

// 1. the logger registry; 2. the debug memory log on "Global"; 3. and 4.
// DefaultFieldType and ReadBuffer from config.ini; 5. ShowLaunch from the
// settings store; 6. the per-database classes into the class registry.
// Throws EFileError("Cannot create ...") when the product data folder cannot
// be created.
void RunStartupSteps();

// Connects the later layers (factories, command-line processor) to the
// application object through AppHooks(). Called after RunStartupSteps.
void InstallApplicationParts();

}  // namespace corvane
