#include "StandinService.h"

namespace kivo::standin {

// Returns a fresh list on each call, so changes a caller makes to it do not carry over to the next
// call.
std::vector<SampleAccount> sampleAccounts()
{
    // Shared by the owner and the manager, whose accounts differ in permissions instead: the
    // manager is given the business section without business.manage.
    const QStringList companySections { "home", "chat", "tasks", "calendar", "business", "team", "more",
        "settings" };
    const QStringList ownerPermissions { "work.assigned", "tasks.team", "tasks.manage", "meetings.schedule",
        "business.manage", "team.view", "reports.view", "team.settings", "plan.manage" };
    // Shared by the employee and the account that must change its password, so an edit here
    // reaches both.
    const QStringList employeeSections { "home", "chat", "tasks", "calendar", "settings" };
    const QStringList employeePermissions { "work.assigned", "meetings.schedule" };

    std::vector<SampleAccount> out;
    SampleAccount owner;
    owner.id = "u-ana";
    owner.email = "ana@demo.kivo";
    owner.username = "ana";
    owner.password = "ana-demo-2026";
    owner.displayName = "Ana Torres";
    owner.role = "owner";
    owner.companyName = "Panadería Torres";
    owner.sections = companySections;
    owner.permissions = ownerPermissions;
    owner.linked = true;
    // The link runs both ways: this id and the personal space's linkedSpaceId must each match the
    // other account's id.
    owner.linkedSpaceId = "u-ana-personal";
    owner.note = "empresa, dueña (ventana completa)";
    out.push_back(owner);

    // Starts as a copy, so password, display name, role and the linked flag carry over. Take it
    // only once the owner is complete; whatever should differ has to be overwritten below.
    SampleAccount ownerPersonal = owner;
    ownerPersonal.id = "u-ana-personal";
    ownerPersonal.email = "ana.personal@demo.kivo";
    // Cleared so that the username stays with the company account alone; the two spaces also have
    // different emails.
    ownerPersonal.username = "";
    ownerPersonal.space = "personal";
    ownerPersonal.experience = "personal";
    // The copy brought the company name along, and a personal space has none.
    ownerPersonal.companyName.reset();
    ownerPersonal.sections = QStringList { "home", "chat", "calendar", "more", "settings" };
    ownerPersonal.permissions = QStringList { "personal.tools" };
    ownerPersonal.linkedSpaceId = "u-ana";
    ownerPersonal.note = "espacio personal enlazado de Ana";
    out.push_back(ownerPersonal);

    SampleAccount beta;
    beta.id = "u-bruno";
    beta.email = "bruno@demo.kivo";
    beta.username = "bruno";
    beta.password = "bruno-demo-2026";
    beta.displayName = "Bruno Díaz";
    beta.role = "manager";
    beta.companyName = "Panadería Torres";
    beta.sections = companySections;
    beta.permissions
        = QStringList { "work.assigned", "tasks.team", "tasks.manage", "meetings.schedule", "team.view" };
    // The one account that sets this flag; otherwise it resembles the owner's, with fewer
    // permissions and no linked space.
    beta.firstRelease = true;
    beta.note = "empresa, primera versión (asistente flotante)";
    out.push_back(beta);

    SampleAccount employee;
    employee.id = "u-carla";
    employee.email = "carla@demo.kivo";
    employee.username = "carla";
    employee.password = "carla-demo-2026";
    employee.displayName = "Carla Gómez";
    employee.role = "employee";
    // Set explicitly here, whereas the owner and the manager keep the default experience.
    employee.experience = "employee";
    employee.companyName = "Panadería Torres";
    employee.sections = employeeSections;
    employee.permissions = employeePermissions;
    employee.note = "empleada (asistente flotante)";
    out.push_back(employee);

    SampleAccount admin;
    admin.id = "u-diego";
    admin.email = "diego@demo.kivo";
    admin.username = "diego";
    admin.password = "diego-demo-2026";
    admin.displayName = "Diego Ruiz";
    admin.role = "superadmin";
    admin.experience = "platform";
    // The only account with the platform section, paired with the platform.ai permission. It sets
    // no company name.
    admin.sections = QStringList { "home", "chat", "platform", "settings" };
    admin.permissions = QStringList { "platform.ai", "plan.manage" };
    admin.note = "administrador de la plataforma";
    out.push_back(admin);

    SampleAccount personal;
    personal.id = "u-elena";
    personal.email = "elena@demo.kivo";
    personal.username = "elena";
    personal.password = "elena-demo-2026";
    personal.displayName = "Elena Martín";
    personal.role = "owner";
    personal.space = "personal";
    personal.experience = "personal";
    // Unlike the other personal accounts, this one has the business section and the matching
    // business.manage permission, so it covers a personal space that runs a business.
    personal.sections = QStringList { "home", "chat", "calendar", "business", "more", "settings" };
    personal.permissions = QStringList { "personal.tools", "business.manage" };
    personal.note = "cuenta personal (emprendedora)";
    out.push_back(personal);

    SampleAccount change;
    change.id = "u-fabio";
    change.email = "fabio@demo.kivo";
    change.username = "fabio";
    change.password = "fabio-demo-2026";
    change.displayName = "Fabio León";
    change.role = "employee";
    // Same role, sections and permissions as the employee above, but with the company experience.
    change.experience = "company";
    change.companyName = "Panadería Torres";
    change.sections = employeeSections;
    change.permissions = employeePermissions;
    // Set on this account alone, so the forced change can be tried without affecting the other
    // sign-ins.
    change.mustChangePassword = true;
    change.note = "debe cambiar la contraseña";
    out.push_back(change);

    SampleAccount unverified;
    unverified.id = "u-gala";
    unverified.email = "gala@demo.kivo";
    unverified.username = "gala";
    unverified.password = "gala-demo-2026";
    unverified.displayName = "Gala Peña";
    unverified.role = "owner";
    unverified.space = "personal";
    unverified.experience = "personal";
    unverified.sections = QStringList { "home", "chat", "calendar", "more", "settings" };
    unverified.permissions = QStringList { "personal.tools" };
    // The other accounts leave this at its default; only this one turns it off. Its sections and
    // permissions equal those of the linked personal space, so confirmation is tried on an
    // ordinary personal profile.
    unverified.emailVerified = false;
    unverified.note = "correo sin confirmar (código 246810)";
    out.push_back(unverified);
    return out;
}

} // namespace kivo::standin
