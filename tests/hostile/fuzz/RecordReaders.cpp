#include "RecordReaders.h"

#include "core/json/JsonReader.h"
#include "features/auth/domain/Account.h"
#include "features/meetings/domain/Meeting.h"
#include "features/meetings/domain/MeetingSummary.h"
#include "features/messages/domain/ChatMessage.h"
#include "features/messages/domain/Conversation.h"
#include "features/notifications/data/ServerNotice.h"
#include "features/reminders/domain/Reminder.h"
#include "features/tasks/domain/MemberLoad.h"
#include "features/tasks/domain/Task.h"
#include "features/tasks/domain/TaskDetail.h"
#include "features/tasks/domain/TaskSummary.h"
#include "features/team/domain/CompanyProfile.h"
#include "features/team/domain/Member.h"
#include "features/team/domain/TeamData.h"
#include "features/team/domain/TeamReport.h"
#include "features/team/domain/TemporaryAccess.h"

#include <functional>

namespace kivo::fuzz {

namespace {

template<typename F>
void refusalIsFine(F read)
{
    try {
        read();
    } catch (const ReadError &) {
    }
}

// Each reader as an API object uses it: on the whole answer, or on each element of a list.
void readAll(const Json &j)
{
    const JsonReader r(j);
    refusalIsFine([&] { (void)Account::fromJson(j); });
    refusalIsFine([&] { (void)Task::fromJson(j); });
    refusalIsFine([&] { (void)r.asList([](const JsonReader &e) { return Task::fromJson(e); }); });
    refusalIsFine([&] { (void)TaskSummary::fromJson(j); });
    refusalIsFine([&] { (void)TaskDetail::fromJson(j); });
    refusalIsFine([&] { (void)r.asList([](const JsonReader &e) { return MemberLoad::fromJson(e); }); });
    refusalIsFine([&] { (void)Meeting::fromJson(j); });
    refusalIsFine([&] { (void)r.asList([](const JsonReader &e) { return Meeting::fromJson(e); }); });
    refusalIsFine([&] { (void)MeetingSummary::fromJson(j); });
    refusalIsFine([&] { (void)r.asList([](const JsonReader &e) { return Conversation::fromJson(e); }); });
    refusalIsFine([&] { (void)r.asList([](const JsonReader &e) { return ChatMessage::fromJson(e); }); });
    refusalIsFine([&] { (void)r.asList([](const JsonReader &e) { return ServerNotice::fromJson(e); }); });
    refusalIsFine([&] { (void)r.asList([](const JsonReader &e) { return Reminder::fromJson(e); }); });
    refusalIsFine([&] { (void)Member::fromJson(j); });
    refusalIsFine([&] { (void)r.asList([](const JsonReader &e) { return Member::fromJson(e); }); });
    refusalIsFine([&] { (void)TemporaryAccess::fromJson(j); });
    refusalIsFine([&] { (void)CompanyProfile::fromJson(j); });
    refusalIsFine([&] { (void)TeamReport::fromJson(j); });
    refusalIsFine([&] { (void)TeamData::fromJson(j, j); });
    if (j.is_object() && j.contains("members") && j.contains("settings"))
        refusalIsFine([&] { (void)TeamData::fromJson(j["members"], j["settings"]); });
}

} // namespace

void readAsEveryRecord(const std::uint8_t *data, std::size_t size)
{
    Json j;
    try {
        j = parseJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const Json::exception &) {
        return; // unreadable text: "server_unavailable" for the caller
    }
    readAll(j);
}

} // namespace kivo::fuzz
