/*
 * The attendance module declares its schema steps and its French and English messages, and it
 * starts the marking and figures services on the shared router. It also answers classes_attended,
 * the count that other subsystems read. Demo seeding fills the demo academy with 40 past classes
 * and the demo students' attendance, then keeps one class starting within the hour. The two
 * seeding transactions are separate, so the coming-hour class is refreshed on every run, even when
 * the past classes already exist.
 */
#include "attendance/module.hpp"

#include "academies/demo_seed.hpp"
#include "accounts/module.hpp"
#include "accounts/users.hpp"
#include "addresses/reads.hpp"
#include "attendance/figures.hpp"
#include "attendance/reads.hpp"
#include "attendance/service.hpp"
#include "core/dates.hpp"
#include "core/router.hpp"
#include "core/time.hpp"
#include "sports/catalogue.hpp"

namespace veltra::attendance {

// Dates are compared as ISO 8601 texts, so text order stands for time order only while the bounds
// use the stored format. An empty after sorts below every date, which gives "since ever". A
// class's actual_date wins over its original_date.
std::int64_t classes_attended(storage::Connection& c, std::int64_t academy_id, std::int64_t student_id, const std::string& after,
                              const std::string& until)
{
    return c
        .query_one("SELECT COUNT(*) FROM student_classes sc JOIN classes cl ON cl.id = sc.class_id "
                   "WHERE sc.student_id = ? AND sc.status = 'attended' AND cl.academy_id = ? "
                   "AND COALESCE(cl.actual_date, cl.original_date) > ? "
                   "AND COALESCE(cl.actual_date, cl.original_date) <= ?",
                   {student_id, academy_id, after, until})
        ->integer(0);
}

namespace {

// Classes attended by each demo student in the demo academy (out of 40 past classes).
constexpr std::pair<const char*, int> kAttendance[] = {
    {"student1@demo.veltra.test", 32}, {"student2@demo.veltra.test", 20}, {"student3@demo.veltra.test", 12}};

// Title and description together identify the demo's coming-hour class, both when checking that it
// is upcoming and when finding it to move.
constexpr const char* kSoonTitle = "Open mat";
constexpr const char* kSoonDescription = "Rolling for everyone: the demo's class of the coming hour.";

// A class of the demo academy starting within the hour, so that marking,
// check-in and the live count can be tried at once: student1-3 booked and
// student3 checked in. A later run moves that same class to its coming hour
// again (and resets its bookings) rather than adding one; answers whether a
// class was added.
bool ensure_class_soon(storage::Connection& c, std::int64_t academy, std::int64_t now)
{
    // Both bounds are texts in the stored format, because the upcoming check compares them to date
    // columns as text.
    const auto now_iso = core::iso8601_utc(now);
    const auto hour_later = core::iso8601_utc(now + 3600);
    // A class already set between now and an hour later needs nothing. A canceled one does not
    // count here, so it is moved and reset below.
    if (c.query_one("SELECT 1 FROM classes WHERE academy_id = ? AND title = ? AND description = ? AND status <> 'canceled' "
                    "AND COALESCE(actual_date, original_date) >= ? AND COALESCE(actual_date, original_date) <= ?",
                    {academy, std::string(kSoonTitle), std::string(kSoonDescription), now_iso, hour_later}))
        return false;
    // Half an hour after the next five minutes: within the hour, on a round time.
    const auto start = core::iso8601_utc((now + 299) / 300 * 300 + 1800);
    // At the academy's main address, like its timetable.
    const auto places = addresses::academy_addresses(c, academy);
    // An academy without addresses gives a null address_id instead of failing.
    const auto place = places.empty() ? storage::Value(nullptr) : storage::Value(places.front().at("id").as_int64());
    // Any class with this title and description is reused, even a past or canceled one, taking the
    // lowest id. Repeated runs therefore keep a single such class.
    const auto existing = c.query_one("SELECT id FROM classes WHERE academy_id = ? AND title = ? AND description = ? "
                                      "ORDER BY id LIMIT 1",
                                      {academy, std::string(kSoonTitle), std::string(kSoonDescription)});
    std::int64_t class_id = 0;
    if (existing) {
        class_id = existing->integer(0);
        // actual_date is cleared because a stored actual date would outrank the new original_date.
        // The status returns to normal in case the class was canceled. An address the class
        // already has is kept.
        c.execute("UPDATE classes SET original_date = ?, actual_date = NULL, status = 'normal', "
                  "address_id = COALESCE(address_id, ?), updated_at = ? WHERE id = ?",
                  {start, place, now_iso, class_id});
    } else {
        // A missing sport or professor leaves that column null instead of stopping the seed.
        const auto jjb = sports::sport_by_slug(c, "jjb");
        const auto professor = accounts::find_user_by_email(c, "professor@demo.veltra.test");
        class_id = c.query_one("INSERT INTO classes (academy_id, title, description, original_date, duration_min, "
                               "professor_id, sport_id, address_id, created_at, updated_at) "
                               "VALUES (?, ?, ?, ?, 60, ?, ?, ?, ?, ?) RETURNING id",
                               {academy, std::string(kSoonTitle), std::string(kSoonDescription), start,
                                professor ? storage::Value(professor->id) : storage::Value(nullptr),
                                jjb ? storage::Value(jjb->id) : storage::Value(nullptr), place, now_iso, now_iso})
                       ->integer(0);
    }
    for (const char* email : {"student1@demo.veltra.test", "student2@demo.veltra.test", "student3@demo.veltra.test"}) {
        const auto student = accounts::find_user_by_email(c, email);
        if (!student) continue;
        // Only student3 is checked in, marked by that same student via qr at now. The others stay
        // booked with empty marking fields, so staff have students left to mark.
        const bool checked_in = std::string_view(email).starts_with("student3");
        const storage::Value by = checked_in ? storage::Value(student->id) : storage::Value(nullptr);
        const storage::Value via = checked_in ? storage::Value(std::string("qr")) : storage::Value(nullptr);
        const storage::Value at = checked_in ? storage::Value(now_iso) : storage::Value(nullptr);
        const std::string status = checked_in ? "attended" : "booked";
        // An existing row is updated rather than inserted, which keeps UNIQUE (class_id,
        // student_id) and wipes marks left over from earlier tries of the demo.
        if (c.query_one("SELECT 1 FROM student_classes WHERE class_id = ? AND student_id = ?", {class_id, student->id}))
            c.execute("UPDATE student_classes SET status = ?, marked_by = ?, marked_via = ?, marked_at = ?, updated_at = ? "
                      "WHERE class_id = ? AND student_id = ?",
                      {status, by, via, at, now_iso, class_id, student->id});
        else
            c.execute("INSERT INTO student_classes (class_id, student_id, status, marked_by, marked_via, marked_at, "
                      "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                      {class_id, student->id, status, by, via, at, now_iso, now_iso});
    }
    // The answer is true only when a class was inserted. Moving an existing one is not reported as
    // an addition.
    return !existing;
}

class AttendanceModule final : public core::Module {
public:
    std::string_view name() const override { return "attendance"; }
    // schema_steps gives the steps in their fixed order, each naming the steps of other modules it
    // depends on.
    std::vector<core::ModuleMigration> migrations() const override { return schema_steps(); }

    // Check-in refusals name what went wrong in words clients look for
    // (not found, expired, not enrolled, already, window, canceled; in French
    // introuvable, expiré, inscrit, déjà, fenêtre de temps, annulée), so each
    // text holds its own words and none of the others'.
    std::vector<core::ModuleMessage> messages() const override
    {
        // Each entry is a key, then its French text, then its English text.
        return {
            {"attendance.class_canceled", "Cette séance est annulée.", "This class is canceled."},
            {"attendance.not_open", "La prise des présences ouvre 1 heure avant le début du cours.",
             "Attendance marking opens 1 hour before the class starts."},
            {"attendance.code_not_found", "QR code introuvable ou désactivé.", "QR code not found or no longer active."},
            {"attendance.code_expired", "Ce QR code a expiré.", "This QR code has expired."},
            {"attendance.not_enrolled", "Vous n'êtes pas inscrit à ce cours.", "You are not enrolled in this class."},
            {"attendance.enrollment_canceled", "Votre inscription à ce cours a été annulée.",
             "Your enrollment in this class has been canceled."},
            {"attendance.already_validated", "Votre présence a déjà été validée.", "Your attendance has already been validated."},
            {"attendance.outside_window",
             "Le pointage par QR code n'est possible que pendant le cours : fenêtre de temps d'1 heure avant le début à "
             "1 heure après la fin.",
             "QR check-in is only open during the class window, from 1 hour before the start to 1 hour after the end."},
            {"attendance.validated", "Présence validée avec succès !", "Attendance validated successfully!"},
            {"validation.attendance_status", "Statut inconnu (attended ou absent).", "Unknown status (attended or absent)."},
            {"validation.student_not_enrolled", "Cet élève n'est pas inscrit à ce cours.",
             "This student is not enrolled in this class."},
            {"validation.duplicate_student", "Cet élève figure deux fois dans la liste.",
             "This student appears twice in the list."},
            {"validation.attendance_empty", "Marquez au moins un élève.", "Mark at least one student."},
            {"validation.qr_minutes", "Un nombre entier de minutes, de 1 à 60.", "A whole number of minutes from 1 to 60."},
            {"validation.figures_period", "Période inconnue pour ces chiffres.", "Unknown period for these figures."},
            {"validation.figures_academy", "Aucune académie ne porte ce numéro.", "No academy has this number."},
            {"validation.figures_range", "La fin vient avant le début, ou l'écart dépasse dix ans.",
             "The end comes before the start, or the span is longer than ten years."},
            {"validation.figures_year", "Une année sur quatre chiffres.", "A four-digit year."},
            {"validation.figures_month", "Un mois de 1 à 12.", "A month from 1 to 12."},
            {"validation.figures_limit", "Un nombre entier de 1 à 999.", "A whole number from 1 to 999."},
        };
    }

    void start(core::ModuleContext& ctx) override
    {
        // The live hub is looked up in ctx.services, and the service key is loaded from settings;
        // the service derives its check-in code key from it.
        auto service = std::make_shared<AttendanceService>(ctx.db, ctx.clock, ctx.settings, ctx.services.get<live::LiveHub>(),
                                                           accounts::load_secret_key(ctx.settings));
        service->register_routes(ctx.router);
        // Both services are registered on the router and then provided through ctx.services, the
        // marking one first.
        ctx.services.provide(service);
        auto figures = std::make_shared<FiguresService>(ctx.db, ctx.clock);
        figures->register_routes(ctx.router);
        ctx.services.provide(figures);
    }

    // 40 past classes in the demo academy, one every three days, with the
    // demo students' attendance; only when the academy has no class yet.
    std::string seed_demo(core::DemoSeedContext& ctx) override
    {
        // If ctx.now_iso cannot be parsed, now falls back to 0.
        const auto now = core::parse_iso8601(ctx.now_iso).value_or(0);
        const auto& now_iso = ctx.now_iso;
        int created = 0;
        ctx.db.transaction([&](storage::Connection& c) {
            auto academy = academies::demo_academy_id(c);
            // If there is no demo academy, or it already has any class, the whole batch is
            // skipped, so past classes are seeded only once.
            if (!academy || c.query_one("SELECT 1 FROM classes WHERE academy_id = ?", {*academy})) return;
            const auto jjb = sports::sport_by_slug(c, "jjb");
            const auto professor = accounts::find_user_by_email(c, "professor@demo.veltra.test");
            for (int i = 0; i < 40; ++i) {
                // Class i is dated i*3+1 days before now: i = 0 is yesterday and i = 39 is 118
                // days back, so the newest class comes first.
                const auto date = core::iso8601_utc(now - static_cast<std::int64_t>(i * 3 + 1) * 86400);
                // Even i gives "Fundamentals" and odd i gives "No-gi", so the two titles
                // alternate.
                const auto class_id =
                    c.query_one("INSERT INTO classes (academy_id, title, original_date, duration_min, professor_id, "
                                "sport_id, created_at, updated_at) VALUES (?, ?, ?, 60, ?, ?, ?, ?) RETURNING id",
                                {*academy, std::string(i % 2 ? "No-gi" : "Fundamentals"), date,
                                 professor ? storage::Value(professor->id) : storage::Value(nullptr),
                                 jjb ? storage::Value(jjb->id) : storage::Value(nullptr), now_iso, now_iso})
                        ->integer(0);
                ++created;
                // Counting from the newest class, a student attends the first `attended` classes
                // and is absent from the rest. For example, student1 attends i = 0 to 31 (up to 94
                // days back) and misses the 8 oldest.
                for (const auto& [email, attended] : kAttendance) {
                    auto student = accounts::find_user_by_email(c, email);
                    if (!student) continue;
                    c.execute("INSERT INTO student_classes (class_id, student_id, status, created_at, updated_at) "
                              "VALUES (?, ?, ?, ?, ?)",
                              {class_id, student->id, std::string(i < attended ? "attended" : "absent"), now_iso, now_iso});
                }
            }
        });
        // The coming-hour class gets its own transaction, so it still runs when the batch above
        // was skipped.
        bool added = false;
        ctx.db.transaction([&](storage::Connection& c) {
            if (auto academy = academies::demo_academy_id(c)) added = ensure_class_soon(c, *academy, now);
        });
        // A first run reports "40 classes with attendance created, a class starting within the
        // hour". A run that changes nothing reports an empty text.
        std::string report = created ? std::to_string(created) + " classes with attendance created" : "";
        if (added) report += std::string(report.empty() ? "" : ", ") + "a class starting within the hour";
        return report;
    }
};

}  // namespace

// Each call builds a new module instance, owned by the caller.
std::unique_ptr<core::Module> make_module() { return std::make_unique<AttendanceModule>(); }

}  // namespace veltra::attendance
