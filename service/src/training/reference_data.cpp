/*
 * Builds the SQL that seeds sports, belt grades and their names in nine languages. Fixed tables
 * describe each sport and its grades in rank order. sports_and_grades_sql walks those tables and
 * writes one INSERT per sport, sport name, grade and grade name. It numbers grades with a single
 * counter across all sports. Grade names are not stored in the tables: label builds them per
 * language from the colour lists and formatting functions in words(). kLangs, each sport's name
 * array and the keys of words() must stay aligned, by index and by code.
 */
#include "training/reference_data.hpp"

#include <array>
#include <functional>
#include <map>
#include <vector>

namespace veltra::training {

namespace {

// Index i here matches index i of every SportDef::names array. Each code must also be a key of
// words(), or the label lookup's map::at throws std::out_of_range.
constexpr std::array<const char*, 9> kLangs = {"fr", "en", "es", "de", "it", "ja", "nl", "pt-PT", "pt-BR"};

// Colour words, in the order of the Colour enum below, per language.
enum Colour { White, Gray, Yellow, Orange, Green, Blue, Purple, Brown, Black, Coral, Red, kColours };

// One language's way to build grade labels. It has colour words indexed by Colour, a formatter for
// graded belts that takes the colour word and the degree, and a wrapper that is applied to
// ungraded labels only.
struct LangWords {
    std::array<const char*, kColours> colour;
    std::function<std::string(const std::string&, int)> degree;  // "Black 2nd degree"
    std::function<std::string(const std::string&)> belt;         // wraps a finished label (Japanese adds 帯)
};

// 11, 12 and 13, and likewise 111 to 113, take th. Otherwise the last digit picks st, nd or rd,
// and anything else takes th. Examples: 1st, 12th, 22nd, 113th.
std::string en_ordinal(int n)
{
    const char* suffix = "th";
    if (n % 100 < 11 || n % 100 > 13) {
        if (n % 10 == 1) suffix = "st";
        else if (n % 10 == 2) suffix = "nd";
        else if (n % 10 == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

// Built once, on the first call, as a function-local static. Each std::function holds its own copy
// of the shared lambda.
const std::map<std::string, LangWords>& words()
{
    // Identity wrapper, used by every language except ja.
    auto same = [](const std::string& s) { return s; };
    static const std::map<std::string, LangWords> m = {
        {"fr",
         {{"Blanche", "Grise", "Jaune", "Orange", "Verte", "Bleue", "Violette", "Marron", "Noire", "Corail", "Rouge"},
          [](const std::string& c, int n) { return c + " " + std::to_string(n) + (n == 1 ? "er" : "e") + " degré"; },
          same}},
        {"en",
         {{"White", "Gray", "Yellow", "Orange", "Green", "Blue", "Purple", "Brown", "Black", "Coral", "Red"},
          [](const std::string& c, int n) { return c + " " + en_ordinal(n) + " degree"; }, same}},
        {"es",
         {{"Blanco", "Gris", "Amarillo", "Naranja", "Verde", "Azul", "Morado", "Marrón", "Negro", "Coral", "Rojo"},
          [](const std::string& c, int n) { return c + " " + std::to_string(n) + ".º grado"; }, same}},
        {"de",
         {{"Weiß", "Grau", "Gelb", "Orange", "Grün", "Blau", "Lila", "Braun", "Schwarz", "Koralle", "Rot"},
          [](const std::string& c, int n) { return c + " " + std::to_string(n) + ". Grad"; }, same}},
        {"it",
         {{"Bianca", "Grigia", "Gialla", "Arancione", "Verde", "Blu", "Viola", "Marrone", "Nera", "Corallo", "Rossa"},
          [](const std::string& c, int n) { return c + " " + std::to_string(n) + "º grado"; }, same}},
        {"ja",
         {{"白", "灰", "黄", "橙", "緑", "青", "紫", "茶", "黒", "紅白", "赤"},
          [](const std::string& c, int n) { return c + "帯 " + std::to_string(n) + "段"; },
          [](const std::string& s) { return s + "帯"; }}},
        {"nl",
         {{"Wit", "Grijs", "Geel", "Oranje", "Groen", "Blauw", "Paars", "Bruin", "Zwart", "Koraal", "Rood"},
          [](const std::string& c, int n) { return c + " " + std::to_string(n) + "e graad"; }, same}},
        {"pt-PT",
         {{"Branca", "Cinzenta", "Amarela", "Laranja", "Verde", "Azul", "Roxa", "Castanha", "Preta", "Coral", "Vermelha"},
          [](const std::string& c, int n) { return c + " " + std::to_string(n) + ".º grau"; }, same}},
        {"pt-BR",
         {{"Branca", "Cinza", "Amarela", "Laranja", "Verde", "Azul", "Roxa", "Marrom", "Preta", "Coral", "Vermelha"},
          [](const std::string& c, int n) { return c + " " + std::to_string(n) + "º grau"; }, same}},
    };
    return m;
}

// first and second choose the label words, while primary and secondary are hex colours written to
// the grades table. The two pairs are independent: the Coral grades have no second colour in their
// label but still carry a secondary hex.
struct GradeDef {
    const char* code;
    Colour first;
    Colour second;  // kColours: single colour
    int degree;     // 0: none
    const char* primary;
    const char* secondary;  // nullptr: single colour
    bool child;
};

// Two-tone belts with a white or black stripe are written "Gray/White",
// the others "White-Yellow".
std::string label(const LangWords& w, const GradeDef& g)
{
    // Graded belts ignore second and skip the belt wrapper. For example, Black2 gives Black 2nd
    // degree in en and Noire 2e degré in fr.
    if (g.degree > 0) return w.degree(w.colour[g.first], g.degree);
    std::string s = w.colour[g.first];
    // GrayBlack in en gives Gray/Black and judo's YellowOrange gives Yellow-Orange. In ja the
    // wrapper then appends its suffix once, after the joined pair.
    if (g.second != kColours) s += std::string(g.second == White || g.second == Black ? "/" : "-") + w.colour[g.second];
    return w.belt(s);
}

constexpr const char* kWhite = "#FFFFFF";
constexpr const char* kBlack = "#171717";
constexpr const char* kRed = "#DC2626";

// Each list is in rank order. A grade's position becomes its sort_order and, through the running
// counter, also its grade id. Inserting or reordering entries therefore shifts the id of every
// later grade, in this sport and in the sports after it.
const std::vector<GradeDef> kJjb = {
    {"White", White, kColours, 0, kWhite, nullptr, false},
    {"GrayWhite", Gray, White, 0, "#9CA3AF", kWhite, true},
    {"Gray", Gray, kColours, 0, "#9CA3AF", nullptr, true},
    {"GrayBlack", Gray, Black, 0, "#9CA3AF", kBlack, true},
    {"YellowWhite", Yellow, White, 0, "#FACC15", kWhite, true},
    {"Yellow", Yellow, kColours, 0, "#FACC15", nullptr, true},
    {"YellowBlack", Yellow, Black, 0, "#FACC15", kBlack, true},
    {"OrangeWhite", Orange, White, 0, "#F97316", kWhite, true},
    {"Orange", Orange, kColours, 0, "#F97316", nullptr, true},
    {"OrangeBlack", Orange, Black, 0, "#F97316", kBlack, true},
    {"GreenWhite", Green, White, 0, "#22C55E", kWhite, true},
    {"Green", Green, kColours, 0, "#22C55E", nullptr, true},
    {"GreenBlack", Green, Black, 0, "#22C55E", kBlack, true},
    {"Blue", Blue, kColours, 0, "#3B82F6", nullptr, false},
    {"Purple", Purple, kColours, 0, "#A855F7", nullptr, false},
    {"Brown", Brown, kColours, 0, "#92400E", nullptr, false},
    {"Black", Black, kColours, 0, kBlack, nullptr, false},
    {"Black1", Black, kColours, 1, kBlack, nullptr, false},
    {"Black2", Black, kColours, 2, kBlack, nullptr, false},
    {"Black3", Black, kColours, 3, kBlack, nullptr, false},
    {"Black4", Black, kColours, 4, kBlack, nullptr, false},
    {"Black5", Black, kColours, 5, kBlack, nullptr, false},
    {"Black6", Black, kColours, 6, kBlack, nullptr, false},
    {"Coral7", Coral, kColours, 7, kRed, kBlack, false},
    {"Coral8", Coral, kColours, 8, kRed, kWhite, false},
    {"Red9", Red, kColours, 9, kRed, nullptr, false},
    {"Red10", Red, kColours, 10, kRed, nullptr, false},
};

// Seeded after the 27 jiu-jitsu grades, so these take ids 28 to 48.
const std::vector<GradeDef> kJudo = {
    {"White", White, kColours, 0, kWhite, nullptr, false},
    {"WhiteYellow", White, Yellow, 0, kWhite, "#FACC15", true},
    {"Yellow", Yellow, kColours, 0, "#FACC15", nullptr, false},
    {"YellowOrange", Yellow, Orange, 0, "#FACC15", "#F97316", true},
    {"Orange", Orange, kColours, 0, "#F97316", nullptr, false},
    {"OrangeGreen", Orange, Green, 0, "#F97316", "#22C55E", true},
    {"Green", Green, kColours, 0, "#22C55E", nullptr, false},
    {"GreenBlue", Green, Blue, 0, "#22C55E", "#3B82F6", true},
    {"Blue", Blue, kColours, 0, "#3B82F6", nullptr, false},
    {"BlueBrown", Blue, Brown, 0, "#3B82F6", "#92400E", true},
    {"Brown", Brown, kColours, 0, "#92400E", nullptr, false},
    {"Black1", Black, kColours, 1, kBlack, nullptr, false},
    {"Black2", Black, kColours, 2, kBlack, nullptr, false},
    {"Black3", Black, kColours, 3, kBlack, nullptr, false},
    {"Black4", Black, kColours, 4, kBlack, nullptr, false},
    {"Black5", Black, kColours, 5, kBlack, nullptr, false},
    {"Coral6", Coral, kColours, 6, kRed, kWhite, false},
    {"Coral7", Coral, kColours, 7, kRed, kWhite, false},
    {"Coral8", Coral, kColours, 8, kRed, kWhite, false},
    {"Red9", Red, kColours, 9, kRed, nullptr, false},
    {"Red10", Red, kColours, 10, kRed, nullptr, false},
};

// Five adult belts, none of them child grades, seeded last as ids 49 to 53.
const std::vector<GradeDef> kGrappling = {
    {"White", White, kColours, 0, kWhite, nullptr, false},
    {"Blue", Blue, kColours, 0, "#3B82F6", nullptr, false},
    {"Purple", Purple, kColours, 0, "#A855F7", nullptr, false},
    {"Brown", Brown, kColours, 0, "#92400E", nullptr, false},
    {"Black", Black, kColours, 0, kBlack, nullptr, false},
};

// id is also written as the sport's sort_order. grades is null for a sport without belts, which
// then gets only its name rows.
struct SportDef {
    int id;
    const char* slug;
    bool can_graduate;
    std::array<const char*, 9> names;  // in kLangs order
    const std::vector<GradeDef>* grades;
};

// Sports are emitted in this order, and that order fixes the grade numbering.
const std::vector<SportDef>& sports()
{
    static const std::vector<SportDef> s = {
        {1, "jjb", true,
         {"Jiu-jitsu brésilien", "Brazilian jiu-jitsu", "Jiu-jitsu brasileño", "Brazilian Jiu-Jitsu", "Jiu-jitsu brasiliano",
          "ブラジリアン柔術", "Braziliaans jiujitsu", "Jiu-jitsu brasileiro", "Jiu-jítsu brasileiro"},
         &kJjb},
        {2, "judo", true, {"Judo", "Judo", "Judo", "Judo", "Judo", "柔道", "Judo", "Judo", "Judô"}, &kJudo},
        {3, "mma", false, {"MMA", "MMA", "MMA", "MMA", "MMA", "総合格闘技", "MMA", "MMA", "MMA"}, nullptr},
        {4, "grappling", true,
         {"Grappling", "Grappling", "Grappling", "Grappling", "Grappling", "グラップリング", "Grappling", "Grappling",
          "Grappling"},
         &kGrappling},
    };
    return s;
}

// Makes an SQL string literal by doubling each single quote, so l'x becomes 'l''x'.
std::string quote(const std::string& s)
{
    std::string out = "'";
    for (char ch : s) {
        if (ch == '\'') out += '\'';
        out += ch;
    }
    return out + "'";
}

}  // namespace

// Each sport row comes before its names and grades, and each grade row comes before its names, so
// every referenced row exists before it is referenced.
std::string sports_and_grades_sql()
{
    std::string sql;
    // One counter runs over all sports, so grade ids are unique across sports: jiu-jitsu gets 1 to
    // 27, judo 28 to 48 and grappling 49 to 53, while MMA takes none.
    int grade_id = 0;
    for (const auto& sport : sports()) {
        sql += "INSERT INTO sports (id, slug, can_graduate, sort_order) VALUES (" + std::to_string(sport.id) + ", " +
               quote(sport.slug) + ", " + (sport.can_graduate ? "1" : "0") + ", " + std::to_string(sport.id) + ");\n";
        for (std::size_t l = 0; l < kLangs.size(); ++l)
            sql += "INSERT INTO sport_names (sport_id, lang, name) VALUES (" + std::to_string(sport.id) + ", " +
                   quote(kLangs[l]) + ", " + quote(sport.names[l]) + ");\n";
        // Sports without grades, here MMA, stop after their name rows.
        if (!sport.grades) continue;
        // sort_order restarts at 0 for each sport.
        int order = 0;
        for (const auto& g : *sport.grades) {
            ++grade_id;
            // secondary_color is NULL for belts without a secondary hex, and child grades write 1
            // into is_child_grade.
            sql += "INSERT INTO grades (id, sport_id, code, primary_color, secondary_color, sort_order, is_child_grade) "
                   "VALUES (" +
                   std::to_string(grade_id) + ", " + std::to_string(sport.id) + ", " + quote(g.code) + ", " +
                   quote(g.primary) + ", " + (g.secondary ? quote(g.secondary) : std::string("NULL")) + ", " +
                   std::to_string(order++) + ", " + (g.child ? "1" : "0") + ");\n";
            // The loop yields one name row per language for each grade, built by label from that
            // language's words.
            for (const auto* lang : kLangs)
                sql += "INSERT INTO grade_names (grade_id, lang, name) VALUES (" + std::to_string(grade_id) + ", " +
                       quote(lang) + ", " + quote(label(words().at(lang), g)) + ");\n";
        }
    }
    return sql;
}

}  // namespace veltra::training
