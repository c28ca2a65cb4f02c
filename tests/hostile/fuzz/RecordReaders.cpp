/*
 * Drives the record readers with one block of arbitrary bytes. readAsEveryRecord first decodes the
 * bytes as a preferences file, then parses them as JSON; text that does not parse ends the run
 * there, and a parsed value goes to readAll, which hands the same value to one reader after
 * another. Every read is wrapped by itself, so a refusal by one record type does not keep the next
 * from running. No record is kept: the outcome is a plain return, or an exception or crash that
 * gets past the two catches.
 */
#include "RecordReaders.h"

#include "core/json/JsonReader.h"
#include "features/assistant/data/AssistantChatRecords.h"
#include "features/assistant/data/AssistantStatus.h"
#include "features/assistant/data/FilePreferencesStore.h"
#include "features/assistant/data/SmartNotice.h"
#include "features/auth/domain/Account.h"
#include "features/briefing/domain/Briefing.h"
#include "features/briefing/domain/BriefingPreferences.h"
#include "features/business/domain/BusinessSummary.h"
#include "features/business/domain/Expense.h"
#include "features/business/domain/Product.h"
#include "features/business/domain/Sale.h"
#include "features/documents/domain/DocumentItem.h"
#include "features/meetings/domain/Meeting.h"
#include "features/meetings/domain/MeetingSummary.h"
#include "features/messages/domain/ChatMessage.h"
#include "features/messages/domain/Conversation.h"
#include "features/notifications/data/ServerNotice.h"
#include "features/personal/domain/CalendarEvent.h"
#include "features/personal/domain/Goal.h"
#include "features/personal/domain/Habit.h"
#include "features/personal/domain/Note.h"
#include "features/personal/domain/Routine.h"
#include "features/platform/data/CreatedCompany.h"
#include "features/platform/data/PlatformCompany.h"
#include "features/platform/data/PlatformOverview.h"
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

// Runs one read and swallows ReadError alone. An exception of another type, such as one the JSON
// library throws on an access of the wrong type, goes on to the caller, which is how a reader that
// skips its own checks shows up.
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
    // The cast to void drops the record, since what matters is how the read ends. Capturing by
    // reference is enough because refusalIsFine runs the lambda before it returns.
    refusalIsFine([&] { (void)Account::fromJson(j); });
    refusalIsFine([&] { (void)Task::fromJson(j); });
    // Task is read both as the whole answer and as the element of a list, because one parsed value
    // can fit just one of those shapes: an object may reach the fields of Task above, an array
    // reaches them here.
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
    // TeamData is built from two answers. Passing the same value twice runs it on input of
    // whatever shape was parsed; the branch below adds the case where the two parts differ.
    refusalIsFine([&] { (void)TeamData::fromJson(j, j); });
    // On a const value, operator[] needs a key that is present, so both keys are confirmed before
    // they are indexed. An input such as {"members": [], "settings": {}} gets here and feeds each
    // half to its own parameter.
    if (j.is_object() && j.contains("members") && j.contains("settings"))
        refusalIsFine([&] { (void)TeamData::fromJson(j["members"], j["settings"]); });
    // The messages' unread count and the chat's plain answers read one field of the answer.
    refusalIsFine([&] { (void)r.integer("unread"); });
    refusalIsFine([&] { (void)r.string("message"); });

    refusalIsFine([&] { (void)BusinessSummary::fromJson(j); });
    // These types take the whole value and go through the list themselves, so there is no asList
    // around them as there is for the element readers above.
    refusalIsFine([&] { (void)Sale::listFromJson(j); });
    refusalIsFine([&] { (void)Expense::listFromJson(j); });
    refusalIsFine([&] { (void)Product::listFromJson(j); });

    refusalIsFine([&] { (void)CalendarEvent::listFromJson(j); });
    refusalIsFine([&] { (void)Note::listFromJson(j); });
    refusalIsFine([&] { (void)Habit::listFromJson(j); });
    refusalIsFine([&] { (void)Goal::listFromJson(j); });
    refusalIsFine([&] { (void)Routine::listFromJson(j); });

    refusalIsFine([&] { (void)DocumentItem::listFromJson(j); });
    refusalIsFine([&] { (void)DocumentItem::fromJson(j); });

    refusalIsFine([&] { (void)Briefing::fromJson(j); });
    refusalIsFine([&] { (void)BriefingPreferences::fromJson(j); });

    refusalIsFine([&] { (void)PlatformOverview::fromJson(j); });
    refusalIsFine([&] { (void)PlatformCompany::listFromJson(j); });
    refusalIsFine([&] { (void)CreatedCompany::fromJson(j); });

    refusalIsFine([&] { (void)ChatReply::fromJson(j); });
    refusalIsFine([&] { (void)ChatConversation::listFromJson(j); });
    refusalIsFine([&] { (void)AssistantChatMessage::listFromJson(j); });
    refusalIsFine([&] { (void)AssistantStatus::fromJson(j); });
    refusalIsFine([&] { (void)SmartNoticeList::fromJson(j); });
    refusalIsFine([&] { (void)MyPlan::fromJson(j); });
}

} // namespace

void readAsEveryRecord(const std::uint8_t *data, std::size_t size)
{
    // The constructor copies size bytes, so zero bytes inside the input are kept and no terminator
    // is needed.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The preferences file is read from the disk as it is: any bytes give some preferences.
    (void)FilePreferencesStore::decode(bytes);
    Json j;
    try {
        // The try covers the parse and nothing more. If readAll were inside it, a Json::exception
        // thrown by a record reader would pass for unreadable text and the fault would go
        // unnoticed.
        j = parseJson(bytes);
    } catch (const Json::exception &) {
        return; // unreadable text: "server_unavailable" for the caller
    }
    readAll(j);
}

} // namespace kivo::fuzz
