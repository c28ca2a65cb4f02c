#pragma once

#include "Gallery.h"

#include "core/state/ProviderContainer.h"
#include "features/auth/domain/Account.h"
#include "features/tasks/domain/MemberLoad.h"
#include "features/tasks/domain/Task.h"
#include "features/team/domain/TeamData.h"

#include <QDateTime>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace kivo::gallery {

// What the task pages show: fixed lists, team, workload and history, without a service.
struct TaskScene
{
    std::optional<std::vector<Task>> tasks; // none: the first load
    std::exception_ptr listFailure;
    TeamData team;
    std::vector<MemberLoad> loads;
    bool historyFails = false;
};

std::unique_ptr<ProviderContainer> taskContainer(const TaskScene &scene);

// Sample records around the gallery clock (Monday 2 March 2026, 09:00).
std::vector<Task> sampleTasks(const QDateTime &now);
TeamData sampleTeam();
std::vector<MemberLoad> sampleLoads();
Account sampleOwner();

} // namespace kivo::gallery
