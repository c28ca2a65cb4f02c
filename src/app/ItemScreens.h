#pragma once

#include "features/meetings/domain/MeetingView.h"
#include "features/shell/presentation/ShellScreens.h"
#include "features/tasks/domain/TaskView.h"

namespace kivo {

// Puts every feature's screen into the shell's screen table. Called once at start-up, before the
// first signed-in frame.
void installItemScreens();

// The feature's list view for the shell's word for it.
TaskView taskViewOf(TasksScreenArgs::View view);
MeetingView meetingViewOf(MeetingsScreenArgs::View view);

} // namespace kivo
