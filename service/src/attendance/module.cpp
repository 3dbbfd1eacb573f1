#include "attendance/module.hpp"

#include "academies/demo_seed.hpp"
#include "accounts/module.hpp"
#include "accounts/users.hpp"
#include "attendance/figures.hpp"
#include "attendance/reads.hpp"
#include "attendance/service.hpp"
#include "core/dates.hpp"
#include "core/router.hpp"
#include "core/time.hpp"
#include "sports/catalogue.hpp"

namespace veltra::attendance {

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

class AttendanceModule final : public core::Module {
public:
    std::string_view name() const override { return "attendance"; }
    std::vector<core::ModuleMigration> migrations() const override { return schema_steps(); }

    // Check-in refusals name what went wrong in words clients look for
    // (not found, expired, not enrolled, already, window, canceled; in French
    // introuvable, expiré, inscrit, déjà, fenêtre de temps, annulée), so each
    // text holds its own words and none of the others'.
    std::vector<core::ModuleMessage> messages() const override
    {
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
        auto service = std::make_shared<AttendanceService>(ctx.db, ctx.clock, ctx.settings, ctx.services.get<live::LiveHub>(),
                                                           accounts::load_secret_key(ctx.settings));
        service->register_routes(ctx.router);
        ctx.services.provide(service);
        auto figures = std::make_shared<FiguresService>(ctx.db, ctx.clock);
        figures->register_routes(ctx.router);
        ctx.services.provide(figures);
    }

    // 40 past classes in the demo academy, one every three days, with the
    // demo students' attendance; only when the academy has no class yet.
    std::string seed_demo(core::DemoSeedContext& ctx) override
    {
        const auto now = core::parse_iso8601(ctx.now_iso).value_or(0);
        const auto& now_iso = ctx.now_iso;
        int created = 0;
        ctx.db.transaction([&](storage::Connection& c) {
            auto academy = academies::demo_academy_id(c);
            if (!academy || c.query_one("SELECT 1 FROM classes WHERE academy_id = ?", {*academy})) return;
            const auto jjb = sports::sport_by_slug(c, "jjb");
            const auto professor = accounts::find_user_by_email(c, "professor@demo.veltra.test");
            for (int i = 0; i < 40; ++i) {
                const auto date = core::iso8601_utc(now - static_cast<std::int64_t>(i * 3 + 1) * 86400);
                const auto class_id =
                    c.query_one("INSERT INTO classes (academy_id, title, original_date, duration_min, professor_id, "
                                "sport_id, created_at, updated_at) VALUES (?, ?, ?, 60, ?, ?, ?, ?) RETURNING id",
                                {*academy, std::string(i % 2 ? "No-gi" : "Fundamentals"), date,
                                 professor ? storage::Value(professor->id) : storage::Value(nullptr),
                                 jjb ? storage::Value(jjb->id) : storage::Value(nullptr), now_iso, now_iso})
                        ->integer(0);
                ++created;
                for (const auto& [email, attended] : kAttendance) {
                    auto student = accounts::find_user_by_email(c, email);
                    if (!student) continue;
                    c.execute("INSERT INTO student_classes (class_id, student_id, status, created_at, updated_at) "
                              "VALUES (?, ?, ?, ?, ?)",
                              {class_id, student->id, std::string(i < attended ? "attended" : "absent"), now_iso, now_iso});
                }
            }
        });
        return created ? std::to_string(created) + " classes with attendance created" : "";
    }
};

}  // namespace

std::unique_ptr<core::Module> make_module() { return std::make_unique<AttendanceModule>(); }

}  // namespace veltra::attendance
