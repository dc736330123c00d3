// What the check says about a mistake: the name of every mistake, which the
// report, the JSON and the group's CSV print and scripts rely on, and the
// texts that explain it to the student, with the numbers of the student's
// table put in. The search that finds the mistakes is diagnosis_search.cpp.
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <string>

#include "diagnosis.h"

namespace {

// Turns what the checks found into text for the student: each builder returns a Diagnosis, a
// Mistake paired with a Russian message in which the numbers of the student's table are filled in.
// kMistakes holds one line per mistake and is indexed by the numeric value of Mistake, so its
// order is part of the lookup. Where its message is empty, the text comes from the separate
// constants, chosen by case. Formats with conversions go through printed, and plain texts are used
// as they stand. nameDepartures is the one builder that can add several diagnoses, one for each
// choice in which the program found by the search departs from the correct one. Nothing here keeps
// state between calls.
struct MistakeText {
  // Read only by inMistakeOrder: the lookups go by position, and this field lets the compiler
  // prove that the positions are right.
  Mistake mistake;
  // mistakeTitled finds a line by this text and takes the first match, so no two lines may share a
  // name.
  const char* name;
  const char* title;    // a few Russian words, for a line that lists mistakes
  const char* message;  // a printf format; "" where the text is put together below
};

// In the order of Mistake.
constexpr MistakeText kMistakes[] = {
    {Mistake::OtherEntry, "other-entry", "таблица другого варианта",
     "Это таблица варианта %d (%s), а не варианта %d (%s): проверьте формулы члена ряда и "
     "функции и параметры a, b, E, N, N0."},
    {Mistake::RowsMissing, "rows-missing", "не хватает строк или есть лишние", ""},
    {Mistake::Step, "step", "неверный шаг по x",
     "Шаг по x неверный: у вас x меняется на %.*g, а должен меняться на (b − a)/10 = %.*g; "
     "строк должно быть 11, у вас %d."},
    {Mistake::BadNumber, "bad-number", "не число вместо значения",
     "Вместо числа напечатано %s: nan значит, что в вычислениях было 0/0 или корень либо "
     "логарифм отрицательного числа, inf и числа больше 1e308 — что значение переполнило тип, "
     "а текст — что значение не посчитано. Найдите, с какого члена или шага это началось."},
    {Mistake::TooFewDigits, "too-few-digits", "слишком мало цифр", ""},
    {Mistake::MissingColumn, "missing-column", "нет столбца",
     "В таблице нет столбца %s: проверены только %s. Допечатайте в каждой строке %s — %s."},
    {Mistake::PrecisePi, "precise-pi", "pi точнее, чем в таблице",
     "В программе число pi точнее, чем в таблице: таблица считает с pi одинарной точности, "
     "3.1415927 (float), а ваши числа получаются с pi = 3.14159265358979 (M_PI или acos(-1)). "
     "Возьмите то же значение, что и таблица: double pi = 3.1415927f; (или (float)M_PI) и "
     "пишите pi вместо M_PI; переменная pi — double, чтобы n*pi/4 считалось в double."},
    {Mistake::PreciseE, "precise-e", "e точнее, чем в таблице",
     "В программе число e точнее, чем в таблице: таблица считает с e одинарной точности, "
     "2.7182817 (float), а ваши числа получаются с e = 2.718281828459 (M_E или exp()). "
     "Возьмите double e = 2.7182817f; и возводите его в степень с pow, как таблица."},
    {Mistake::ShortPi, "short-pi", "слишком грубое pi",
     "В программе pi = %s: это слишком грубо, таблица считает с pi = 3.1415927 (float). "
     "Возьмите double pi = 3.1415927f;."},
    {Mistake::ShortE, "short-e", "слишком грубое e",
     "В программе e = %s: это слишком грубо, таблица считает с e = 2.7182817 (float). "
     "Возьмите double e = 2.7182817f;."},
    {Mistake::SnRange, "sn-range", "не те члены в SN",
     "SN: просуммированы члены с номерами от %d до %d, а нужно от N0 = %d до N − 1 = %d: цикл "
     "по n начинается с N0 и идёт, пока n < N."},
    {Mistake::SeRange, "se-range", "SE начата не с того члена",
     "SE: сумма начата с члена номер %d, а нужно с N0 = %d (член с номером %d %s)."},
    {Mistake::SeSkipsLastTerm, "se-skips-last-term", "SE без последнего члена",
     "SE: не прибавлен последний член — тот, что первым оказался меньше E по модулю. Его тоже "
     "нужно прибавить к SE и только потом закончить цикл."},
    {Mistake::SeStop, "se-stop", "не то условие остановки SE",
     "SE: цикл остановлен по условию |t| <= E, а нужно по |t| < E."},
    {Mistake::SeNoAbs, "se-no-abs", "SE остановлена без модуля члена",
     "SE: цикл остановлен на первом члене, который меньше E со знаком: в условии остановки "
     "нужен модуль члена, |t| < E, а не t < E. Если модуль взят через abs(t): в C abs — "
     "модуль целого числа, для double нужен fabs(t)."},
    {Mistake::WrongE, "wrong-e", "не то E",
     "SE: ваши числа получаются с E = %g, а в варианте E = %g. Возьмите E из задания."},
    {Mistake::SeIntegerAbs, "se-int-abs", "SE обрывается, как при E = 1",
     "SE: сумма обрывается на первом члене, который меньше 1 по модулю, как будто E = 1. Так "
     "бывает, когда модуль члена взят через abs(t) (в C abs — модуль целого числа, он "
     "отбрасывает дробную часть) или когда член считается в целых числах: 1/(2*n+1) при n >= 1 "
     "— это 0. Модуль члена — fabs(t), а деления в члене — в double (1.0/(2*n+1))."},
    {Mistake::TermSign, "term-sign", "не тот знак членов ряда", ""},
    {Mistake::SeFixedCount, "se-fixed-count", "SE по постоянному числу членов",
     "SE: сумма всегда берётся по %s, а не до первого члена, меньшего E по модулю. Цикл для SE "
     "идёт, пока |t| >= E, и число членов у каждого x своё."},
    {Mistake::IntFactorial, "int-factorial", "факториал в int",
     "Факториал считается в int (или в long, который в Windows тоже 32-битный): 13! уже не "
     "помещается в него, произведение переполняется и становится то отрицательным, то нулём, "
     "поэтому члены с большими номерами неверны, а цикл SE может не кончиться. Считайте "
     "факториал в double или член ряда рекуррентно: t = t * x / n."},
    {Mistake::SumsNotReset, "sums-not-reset", "суммы не обнуляются",
     "%s перед каждым x: в каждой строке к сумме прошлых строк прибавляется сумма этой. "
     "Пишите %s в начале тела цикла по x, а не перед ним."},
    {Mistake::Unexplained, "unexplained", "расхождение без известной причины", ""},
};

// messageOf and mistakeName use the enum value as an index without searching. A line out of place
// would give one mistake the name and text of another, so this compares every position at compile
// time.
constexpr bool inMistakeOrder() {
  // The size is compared first because the loop runs to kMistakeCount and would index past the end
  // of a shorter table.
  if (std::size(kMistakes) != kMistakeCount) return false;
  for (int i = 0; i < kMistakeCount; ++i)
    if (kMistakes[i].mistake != static_cast<Mistake>(i)) return false;
  return true;
}
// A new Mistake needs its line in kMistakes at the same position, or the build stops here.
static_assert(inMistakeOrder(), "one line for each mistake, in the order of Mistake");

// The second texts of some mistakes, and the parts of those put together.
constexpr const char* kPiMovesSe =
    " С таким pi члены, которые при точном pi почти равны нулю (sin(pi), cos(pi/2)), "
    "составляют около 1e-8, поэтому SE останавливается на другом члене.";
// Reported under Mistake::SeStop, like the |t| <= E case, so both carry the name se-stop and
// differ only in their text.
constexpr const char* kSeOnePastSmallTerm =
    "SE: после члена, который первым оказался меньше E по модулю, прибавлен ещё один. Сумма "
    "должна закончиться на этом члене.";
// TermSign has no message in kMistakes, because its text depends on which sign choice was found:
// this one for Flipped, kSignDropped for the other two.
constexpr const char* kSignFlipped =
    "Знак членов ряда противоположный: у вас каждый член ряда с обратным знаком, как от "
    "(-1)^(n+1) вместо (-1)^n (или наоборот). Проверьте множитель знака в формуле члена и "
    "первый член: SN и SE получаются с обратным знаком.";
constexpr const char* kSignDropped =
    "Знак членов ряда чередуется не так, как в формуле: множитель (-1)^n у вас потерян (или "
    "лишний). Проверьте знак в формуле члена: (-1)^n, или t = -t * … в рекуррентной формуле.";
// Starts with a space because it is appended to the finished step message; kPiMovesSe does the
// same.
constexpr const char* kStepValuesRight = " Значения SN, SE и Y для ваших x посчитаны верно.";
constexpr const char* kRowsMissing = "Нет строк для x = %s.";
// The 11 is part of the text, so this and the two last-row texts below fit only a table of
// kCatalogueRows rows; other sizes take the kCourse versions.
constexpr const char* kRowsExtra =
    "Лишние строки для x = %s: таблица идёт от x = a до x = b, строк в ней 11.";
constexpr const char* kLastRowOvershot =
    "Нет последней строки, x = b = %g: цикл по x кончился раньше. Либо он делает только "
    "десять шагов (строк должно быть 11, i от 0 до 10), либо x после десяти шагов из-за "
    "погрешности чуть больше b: тогда сравнивайте x с b + h/2, а не с b.";
constexpr const char* kLastRowNotCounted =
    "Нет последней строки, x = b = %g: цикл по x сделал десять шагов вместо одиннадцати "
    "строк. Строк в таблице 11, от x = a до x = b включительно: i от 0 до 10.";
// The same for a course's table of other than eleven rows.
constexpr const char* kCourseStep =
    "Шаг по x неверный: у вас x меняется на %.*g, а должен меняться на (b − a)/%d = %.*g; "
    "строк должно быть %d, у вас %d.";
constexpr const char* kCourseRowsExtra =
    "Лишние строки для x = %s: таблица идёт от x = a до x = b, строк в ней %d.";
// Takes b, the number of rows and that number less one: for 21 rows it says 21 rows, i from 0 to
// 20. kCourseLastRowNotCounted must take the same arguments in the same order, since one call
// chooses between the two.
constexpr const char* kCourseLastRowOvershot =
    "Нет последней строки, x = b = %g: цикл по x кончился раньше. Либо он делает на шаг "
    "меньше (строк должно быть %d, i от 0 до %d), либо x после последнего шага из-за "
    "погрешности чуть больше b: тогда сравнивайте x с b + h/2, а не с b.";
constexpr const char* kCourseLastRowNotCounted =
    "Нет последней строки, x = b = %g: цикл по x сделал на шаг меньше. Строк в таблице %d, "
    "от x = a до x = b включительно: i от 0 до %d.";
// Indexed by column. The first text is empty because the search collects unexplained values from
// kColumnSn on.
constexpr const char* kUnexplained[kColumnCount] = {
    "",
    "SN расходится с таблицей, и ни одна из известных ошибок этого не объясняет: проверьте "
    "формулу члена ряда и пределы суммирования.",
    "SE расходится с таблицей, и ни одна из известных ошибок этого не объясняет: проверьте "
    "формулу члена ряда и условие остановки.",
    "Y расходится с таблицей: проверьте формулу функции."};
// No more values of one column than this are listed.
constexpr std::size_t kListedValues = 3;
// Goes through printed, so the doubled percent sign reaches the student as a plain %f. In a
// message that is used without printed, a doubled sign would stay doubled.
constexpr const char* kTooFewDigits =
    "Напечатано слишком мало цифр: %s, а в таблице 6 знаков после точки. По стольким цифрам "
    "верную таблицу не отличить от неверной, поэтому совпадение ничего не доказывает. "
    "Печатайте числа как таблица: printf(\"%%f\", …) или cout << fixed << setprecision(6).";
constexpr const char* kTie =
    "Строка %d (x = %s): здесь член ряда почти точно равен E, и программа в double "
    "останавливается на %d-м члене, а таблица в float — на %d-м. Это не ошибка: ваш SE верен "
    "для double.";

// printf into a string; the compiler checks the arguments against the format.
__attribute__((format(printf, 1, 2))) std::string printed(const char* format, ...) {
  // Two argument lists are needed because vsnprintf uses up the one it is given: the first call
  // measures, the second writes. The copy has to be made before the first call.
  std::va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  // With a null buffer of size 0 vsnprintf writes nothing and returns the length the whole text
  // needs, without the closing zero.
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  // A negative size means that formatting failed; the text then stays empty instead of the size
  // turning into a huge unsigned length.
  std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  // The size passed is one more than the length, to make room for the closing zero, which lands on
  // the string's own terminator.
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

// Gives the raw format. A caller passes the arguments in the order of its conversions, and as the
// format arrives through a function call, changing the conversions of a text means changing its
// callers too. For RowsMissing, TooFewDigits, TermSign and Unexplained it is empty.
const char* messageOf(Mistake mistake) {
  return kMistakes[static_cast<int>(mistake)].message;
}

// "1 знак", "2 знака", "5 знаков": the Russian noun after a count.
const char* countedNoun(int n, const char* one, const char* few, const char* many) {
  // The last two digits decide the exception, the last digit the rest: 12 takes the third form
  // although it ends in 2, while 22 takes the second and 21 the first.
  const int tens = n % 100, units = n % 10;
  // Has to come before the test of the last digit, or 11 would be treated like 1 and 12 to 14 like
  // 2 to 4. Taking n % 100 covers 111 as well.
  if (tens >= 11 && tens <= 14) return many;
  return units == 1 ? one : units >= 2 && units <= 4 ? few : many;
}

// How many digits a style shows: "2 знака после точки", "3 значащие цифры".
std::string digitsShown(NumberStyle style) {
  // For the Fixed kind, digits counts the places after the point; the two kinds are worded
  // differently because the counts mean different things.
  if (style.kind == NumberStyle::Kind::Fixed)
    return printed("%d %s после точки", style.digits,
                   countedNoun(style.digits, "знак", "знака", "знаков"));
  // In exponent form one digit stands before the point, so digits = 2, as in 1.23e+00, is three
  // significant digits. For the remaining kind digits is taken as the significant count itself.
  const int significant =
      style.kind == NumberStyle::Kind::Exponent ? style.digits + 1 : style.digits;
  return printed("%d %s", significant,
                 countedNoun(significant, "значащая цифра", "значащие цифры", "значащих цифр"));
}

// Lists at most five values and ends with an ellipsis when there are more: seven values give five
// and the mark. An empty vector gives an empty string.
std::string listOfX(const std::vector<double>& xs) {
  std::string list;
  for (std::size_t i = 0; i < xs.size() && i < 5; ++i)
    list += printed("%s%g", i > 0 ? ", " : "", xs[i]);
  if (xs.size() > 5) list += ", …";
  return list;
}

// "SN", "SN и SE", "X, SN и SE".
std::string joinedNames(const std::vector<const char*>& names) {
  std::string text;
  // The first name is tested before the last, so that a single name, which is both, gets no
  // separator in front of it.
  for (std::size_t n = 0; n < names.size(); ++n)
    text += std::string(n == 0 ? "" : n + 1 == names.size() ? " и " : ", ") + names[n];
  return text;
}

}  // namespace

// The pointer refers to a string literal, so it stays valid for the whole run and the caller does
// not free it.
const char* mistakeName(Mistake mistake) {
  return kMistakes[static_cast<int>(mistake)].name;
}

// Looks the name up as text, not by enum value: "step" becomes "неверный шаг по x (step)". A name
// that is not in the table comes back unchanged.
std::string mistakeTitled(const std::string& name) {
  for (const MistakeText& m : kMistakes)
    if (name == m.name) return std::string(m.title) + " (" + name + ")";
  return name;
}

// Compares the found rules with their default values field by field and appends one diagnosis for
// each difference, in the order of the checks below; what is already in out stays. countHigh
// matters only where seCount is not 0.
void nameDepartures(const TableParams& p, const SeriesRules& r, bool seDiffers, int countHigh,
                    std::vector<Diagnosis>* out) {
  const auto say = [out](Mistake mistake, std::string message) {
    out->push_back({mistake, std::move(message)});
  };
  // The sentence about SE stopping at another term is added only when SE values really differ;
  // otherwise it would explain something the student does not see.
  if (r.pi == ConstantValue::Double)
    say(Mistake::PrecisePi,
        std::string(messageOf(Mistake::PrecisePi)) + (seDiffers ? kPiMovesSe : ""));
  if (r.e == ConstantValue::Double) say(Mistake::PreciseE, messageOf(Mistake::PreciseE));
  // A constant typed by hand, as the program types it.
  const auto typed = [](long double v) { return printed("%.8g", static_cast<double>(v)); };
  // Whatever is neither the table's constant nor the full double one counts as too coarse, and the
  // message quotes its value. The string made by typed lives until the end of the whole statement,
  // so its c_str() is valid while printed reads it.
  if (r.e != ConstantValue::Catalogue && r.e != ConstantValue::Double)
    say(Mistake::ShortE, printed(messageOf(Mistake::ShortE), typed(eValue(r.e)).c_str()));
  if (r.pi != ConstantValue::Catalogue && r.pi != ConstantValue::Double)
    say(Mistake::ShortPi, printed(messageOf(Mistake::ShortPi), typed(piValue(r.pi)).c_str()));
  if (r.intFactorial) say(Mistake::IntFactorial, messageOf(Mistake::IntFactorial));
  if (r.sign == SignChoice::Flipped) say(Mistake::TermSign, kSignFlipped);
  // Both choices with a lost sign factor share one text, which asks the student to check the
  // factor itself.
  if (r.sign == SignChoice::Dropped || r.sign == SignChoice::DroppedFlipped)
    say(Mistake::TermSign, kSignDropped);
  // snFirst and snLast are shifts from the right limits, not indexes. With N0 = 0, N = 10, snFirst
  // = 1 and snLast = -1 the message says 1 to 8 instead of 0 to 9.
  if (r.snFirst != 0 || r.snLast != 0)
    say(Mistake::SnRange,
        printed(messageOf(Mistake::SnRange), p.N0 + r.snFirst, p.N - 1 + r.snLast, p.N0, p.N - 1));
  // A positive shift starts late and leaves out term N0; a negative one starts early and adds term
  // N0 - 1. With N0 = 1, a shift of 1 reads "started at 2, term 1 skipped", and -1 reads "started
  // at 0, term 0 extra".
  if (r.seFirst != 0)
    say(Mistake::SeRange,
        printed(messageOf(Mistake::SeRange), p.N0 + r.seFirst, p.N0,
                r.seFirst > 0 ? p.N0 : p.N0 - 1, r.seFirst > 0 ? "пропущен" : "лишний"));
  // At most one diagnosis comes from the stop rule. There is no default branch, so a compiler that
  // checks switches over enums can point out a new SeStop value that has no text.
  switch (r.seStop) {
    case SeStop::Standard:
      break;
    case SeStop::SkipsLastTerm:
      say(Mistake::SeSkipsLastTerm, messageOf(Mistake::SeSkipsLastTerm));
      break;
    case SeStop::StopsAtOrBelowE:
      say(Mistake::SeStop, messageOf(Mistake::SeStop));
      break;
    case SeStop::OnePastSmallTerm:
      say(Mistake::SeStop, kSeOnePastSmallTerm);
      break;
    case SeStop::SignedStop:
      say(Mistake::SeNoAbs, messageOf(Mistake::SeNoAbs));
      break;
  }
  // Zero means that SE was not summed to a fixed count. The noun forms are dative because the
  // message puts the count after "по".
  if (r.seCount != 0) {
    // Counts that print alike are said as a range: the digits tell no more.
    std::string count =
        printed("%d %s", r.seCount, countedNoun(r.seCount, "члену", "членам", "членам"));
    // Tested before the range below: a countHigh at the cap would otherwise be printed as the
    // upper end of a range, as if larger counts had been ruled out.
    if (countHigh >= kFixedCountCap) {
      // Every count from here on prints alike: the values show that SE takes
      // too many terms, not that their number is fixed.
      say(Mistake::SeFixedCount,
          printed("SE: значения совпадают с суммой %d или большего числа членов, а не с суммой до "
                  "первого члена, меньшего E по модулю: цикл для SE берёт больше членов, чем "
                  "нужно (постоянное их число или не то условие остановки). Он идёт, пока "
                  "|t| >= E, и число членов у каждого x своё.",
                  r.seCount));
    } else {
      // With seCount = 12 and countHigh = 15 the text names the range from 12 to 15; when the two
      // are equal, the single count made above stays.
      if (countHigh > r.seCount)
        count = printed(
            "одному и тому же числу членов, от %d до %d (по напечатанным цифрам "
            "точнее не сказать)",
            r.seCount, countHigh);
      say(Mistake::SeFixedCount, printed(messageOf(Mistake::SeFixedCount), count.c_str()));
    }
  }
  // limit is 0 for the entry's own E and otherwise a position in kUsualE counted from 1, hence the
  // - 1. An E of 1 gets its own diagnosis, since it points to an integer modulus or integer
  // division rather than a wrongly copied E.
  if (r.limit != 0 && kUsualE[r.limit - 1] == 1)
    say(Mistake::SeIntegerAbs, messageOf(Mistake::SeIntegerAbs));
  else if (r.limit != 0)
    say(Mistake::WrongE,
        printed(messageOf(Mistake::WrongE), kUsualE[r.limit - 1], static_cast<double>(p.E)));
}

// A negative row means there is no row of the table to name, so only x and the line of the output
// are given.
std::string rowName(int row, int line, const std::string& x) {
  if (row < 0) return printed("x = %s (в выводе — строка %d)", x.c_str(), line);
  return printed("строка таблицы %d (x = %s; в выводе — строка %d)", row, x.c_str(), line);
}

// Joins all columns into one diagnosis: the column's general text, then up to kListedValues places
// with the student's value and, where there is one, the table's. Each column passed in must have
// at least one value, as searchMistakes ensures; without values the full stop added at the end
// would follow the one that already closes the general text.
Diagnosis unexplainedDiagnosis(const std::vector<UnexplainedColumn>& columns) {
  std::string text;
  for (const UnexplainedColumn& column : columns) {
    if (!text.empty()) text += " ";
    text += kUnexplained[column.column];
    const std::size_t count = column.values.size();
    for (std::size_t i = 0; i < count && i < kListedValues; ++i) {
      const UnexplainedValue& v = column.values[i];
      text += (i == 0 ? " Где: " : "; ") + rowName(v.row, v.line, v.x) + ": у вас " + v.student;
      if (!v.reference.empty()) text += ", в таблице " + v.reference;
    }
    // Five values give three places and "и ещё в 2 строках". The second and third noun forms are
    // the same because this case has one plural form.
    if (count > kListedValues)
      text += printed(
          "; и ещё в %d %s", static_cast<int>(count - kListedValues),
          countedNoun(static_cast<int>(count - kListedValues), "строке", "строках", "строках"));
    text += ".";
  }
  return {Mistake::Unexplained, text};
}

// Columns printed in the same style are named together, in order of first appearance. SN and SE
// with two places and Y with three give "SN и SE — 2 знака после точки; Y — 3 знака после точки".
Diagnosis tooFewDigitsDiagnosis(const std::vector<std::pair<int, NumberStyle>>& columns) {
  std::string list;
  std::vector<bool> said(columns.size(), false);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (said[i]) continue;
    std::vector<const char*> names;
    // Starts at i itself, so names holds at least the column that opened the group; said keeps the
    // later members from opening a group of their own.
    for (std::size_t j = i; j < columns.size(); ++j) {
      const NumberStyle a = columns[i].second, b = columns[j].second;
      if (said[j] || a.kind != b.kind || a.digits != b.digits) continue;
      said[j] = true;
      names.push_back(kColumnNames[columns[j].first]);
    }
    list +=
        (list.empty() ? "" : "; ") + joinedNames(names) + " — " + digitsShown(columns[i].second);
  }
  return {Mistake::TooFewDigits, printed(kTooFewDigits, list.c_str())};
}

// The message has room for one missing column, and with several absent the last in column order is
// named. diagnose calls this only when at least one flag is set, so the starting kColumnY does not
// stand for a column that is present.
Diagnosis missingColumnDiagnosis(const bool (&absent)[kColumnCount]) {
  static constexpr const char* kWhat[kColumnCount] = {
      "", "сумму первых N членов ряда, начиная с номера N0",
      "сумму членов ряда до первого, меньшего E по модулю, включительно",
      "точное значение функции по её формуле"};
  int missing = kColumnY;
  std::vector<const char*> present;
  for (int c = 0; c < kColumnCount; ++c) {
    if (absent[c])
      missing = c;
    else
      present.push_back(kColumnNames[c]);
  }
  // The missing column's name is passed twice: once to say it is absent, once in the advice to
  // print it.
  return {Mistake::MissingColumn,
          printed(messageOf(Mistake::MissingColumn), kColumnNames[missing],
                  joinedNames(present).c_str(), kColumnNames[missing], kWhat[missing])};
}

// Both the verb form and the suggested code follow the number of sums. At least one flag must be
// true, because with both false the SE texts are chosen.
Diagnosis sumsNotResetDiagnosis(bool sn, bool se) {
  const char* which = sn && se ? "SN и SE не обнуляются"
                      : sn     ? "SN не обнуляется"
                               : "SE не обнуляется";
  const char* reset = sn && se ? "sn = 0; se = 0;" : sn ? "sn = 0;" : "se = 0;";
  return {Mistake::SumsNotReset, printed(messageOf(Mistake::SumsNotReset), which, reset)};
}

// The entry whose table the student printed comes first and the student's own second, matching the
// order of the conversions in the message.
Diagnosis otherEntryDiagnosis(int entry, const char* text, int ownEntry, const char* ownText) {
  return {Mistake::OtherEntry,
          printed(messageOf(Mistake::OtherEntry), entry, text, ownEntry, ownText)};
}

// The list goes in as an argument, not as part of the format, so a percent sign in it is printed
// as it stands.
Diagnosis badNumberDiagnosis(const std::string& list) {
  return {Mistake::BadNumber, printed(messageOf(Mistake::BadNumber), list.c_str())};
}

Diagnosis stepDiagnosis(double studentStep, double step, int rows, bool valuesRightAtOwnX,
                        int tableRows) {
  // Enough digits to show the two steps apart (six, as %g, where that does).
  int digits = 6;
  // Steps of 0.1 and 0.1000004 both print as 0.1 with six digits, so the message would contradict
  // itself; the loop stops at seven, where they part. The bound of 17, enough to tell any two
  // doubles apart, also ends it for equal steps.
  while (digits < 17 && printed("%.*g", digits, studentStep) == printed("%.*g", digits, step))
    ++digits;
  // The precision is passed through the star, so digits stands before each of the two steps. The
  // course text also takes the number of intervals, one less than the rows: 21 rows give (b −
  // a)/20. In both, the last argument is the student's own row count.
  const std::string text =
      tableRows == kCatalogueRows
          ? printed(messageOf(Mistake::Step), digits, studentStep, digits, step, rows)
          : printed(kCourseStep, digits, studentStep, tableRows - 1, digits, step, tableRows, rows);
  return {Mistake::Step, text + (valuesRightAtOwnX ? kStepValuesRight : "")};
}

// Builds up to two sentences: one about missing rows, one about extra ones. onlyLast takes
// precedence over the list in missing, because a lost last row has causes of its own to name;
// lastOvershoots and b are used only in that case.
Diagnosis rowsMissingDiagnosis(const std::vector<double>& missing, const std::vector<double>& extra,
                               bool onlyLast, bool lastOvershoots, double b, int tableRows) {
  const bool course = tableRows != kCatalogueRows;
  std::string text;
  // Both texts of each choice take the same arguments, which is what lets the format be picked
  // inside the call. The course texts need the row count and the last index as well as b.
  if (onlyLast && course)
    text = printed(lastOvershoots ? kCourseLastRowOvershot : kCourseLastRowNotCounted, b, tableRows,
                   tableRows - 1);
  else if (onlyLast)
    text = printed(lastOvershoots ? kLastRowOvershot : kLastRowNotCounted, b);
  else if (!missing.empty())
    text = printed(kRowsMissing, listOfX(missing).c_str());
  // Independent of the branches above, since a table can lack some rows and have others too many;
  // the space is added only when a first sentence exists.
  if (!extra.empty()) {
    if (!text.empty()) text += " ";
    text += course ? printed(kCourseRowsExtra, listOfX(extra).c_str(), tableRows)
                   : printed(kRowsExtra, listOfX(extra).c_str());
  }
  return {Mistake::RowsMissing, text};
}

// Returns a plain string and not a Diagnosis, because the text tells the student that this is no
// mistake. The student's number of terms comes before the table's.
std::string tieNote(int line, const std::string& x, int terms, int referenceTerms) {
  return printed(kTie, line, x.c_str(), terms, referenceTerms);
}
