// The sectioned job files of the legacy CAM processor, read and written.
#include "output/jobfile.h"

#include "file_contents.h"
#include "files.h"
#include "message_answers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace JobFileTest {
// Lengths are whole numbers of 1/320000 mm. An inch is 25.4 * 320000 = 8128000 and a mil a
// thousandth of that, 8128, so the three units convert without rounding and the tests can compare
// lengths exactly.
constexpr int Mil = 8128;
constexpr int Mm = 320000;
constexpr int Inch = 8128000;

// The job written into a file and read back as bytes.
QByteArray Written(cJobHandler& job, const QString& path)
{
  // The mode "w" empties an existing file, so the bytes read back below come from this call alone.
  std::FILE* stream = OpenStream(path, "w");
  EXPECT_NE(stream, nullptr);
  // EXPECT_NE does not end the function, and ASSERT_NE cannot be used in one that returns a value,
  // so the null stream is turned away here before Write gets it.
  if (!stream)
    return QByteArray();
  EXPECT_TRUE(job.Write(stream));
  // Closing flushes what is still buffered; reading the file before this could give a shortened
  // text.
  std::fclose(stream);
  return ReadFileBytes(path);
}

// A section as written with the values a default section has without a command line,
// where the lines of a case replace their namesakes.
QByteArray SectionText(const QByteArray& label, const QByteArray& lines)
{
  QByteArray text = "[" + label + "]\n";
  // The order of this list is the order in which the lines are expected in the file, since the
  // tests compare whole files byte by byte.
  const QList<QByteArray> defaults = {"Name=\"*\"", "Prompt=\"\"", "Device=\"\"", "Wheel=\"\"", "Rack=\"\"",
                                      "Scale=0", "Output=\"\"", "Flags=\"0 0 0 0 0 0 0\"", "Emulate=\"0\"",
                                      "Offset=\"0.0mil 0.0mil\"", "Sheet=1", "Tolerance=\"0 0 0 0 0 0\"",
                                      "Pen=\"0.0mil 0\"", "Page=\"0.0mil 0.0mil\"", "Layers=\"\"",
                                      "Colors=\" 0...\""};
  // An empty argument splits into one empty line, which starts with none of the keys, so the
  // section keeps its defaults throughout.
  const QList<QByteArray> given = lines.split('\n');
  for (const QByteArray& line : defaults) {
    // The key includes the equals sign, so "Name=" is not taken for "Name[de]=". A given line
    // whose key is not among the defaults is dropped without notice.
    const QByteArray key = line.left(line.indexOf('=') + 1);
    QByteArray chosen = line;
    // There is no break, so the last of several given lines with the same key wins.
    for (const QByteArray& replacement : given)
      if (replacement.startsWith(key))
        chosen = replacement;
    text += chosen + "\n";
  }
  return text;
}

// GoogleTest builds a new fixture for each test, so neither files nor recorded messages carry over
// from one test to the next.
class JobFile : public testing::Test {
protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests can build paths in the
  // folder without checking it again.
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }
  QString Path(const QString& name) const { return folder.filePath(name); }
  // A job file of the text, read.
  std::unique_ptr<cJobHandler> Load(const QByteArray& text, const QString& name = QStringLiteral("job.cam"))
  {
    // The file is written anew on each call. Two loads under the same name in one test therefore
    // replace the file, although the handler loaded first still exists.
    EXPECT_TRUE(WriteFileBytes(Path(name), text));
    std::unique_ptr<cJobHandler> job(new cJobHandler(Path(name)));
    // Whether the file was a job is left to the caller to ask with IsLoaded, because some tests
    // load texts that are none.
    job->Read();
    return job;
  }

  QTemporaryDir folder;
  // Records the messages raised while a test runs, so that a test can look for a text or require
  // that there was none.
  cMessageAnswers answers;
};

// Each case reads a small job, checks the values in memory and compares the file written from it.
// Labels in the input are free, but written sections are numbered Sec_1, Sec_2 and so on.
TEST_F(JobFile, EdgeCasesReadAndWrittenBack)
{
  const QByteArray header = "[CAM Processor Job]\n";
  const struct Case {
    const char* what;
    QByteArray job;   // the job section's lines after its header
    QByteArray sections;  // the file's further sections
    std::function<void(cJobHandler&)> check;
    QByteArray written;
  } cases[] = {
      {"no sections: the header only", "Description=\"unused\"\n", "",
       [](cJobHandler& job) {
         // A job without sections still counts as loaded. Written back it is the header alone:
         // even the description that was read is left out.
         EXPECT_TRUE(job.IsLoaded());
         EXPECT_EQ(job.GetSectionCount(), 0);
       },
       header},
      {"two lines naming one label give two equal sections", "Section=A\nSection=a\n",
       "\n[A]\nName=\"Top\"\nLayers=\" 1 17\"\n",
       [](cJobHandler& job) {
         // ASSERT_EQ leaves only this lambda, not the test, yet it guards the section accesses
         // that follow.
         ASSERT_EQ(job.GetSectionCount(), 2);
         EXPECT_EQ(job.GetSection(0)->name, "Top");
         // The labels A and a both find [A], so label case does not matter. The sections get
         // different labels when written, while their checksums agree.
         EXPECT_EQ(job.GetSection(1)->Checksum(), job.GetSection(0)->Checksum());
         EXPECT_EQ(job.GetSection(1)->layerOrder, (QVector<int>{1, 17}));
       },
       header + "Description=\"\"\nSection=Sec_1\nSection=Sec_2\n\n" +
           SectionText("Sec_1", "Name=\"Top\"\nLayers=\" 1 17\"") + "\n" +
           SectionText("Sec_2", "Name=\"Top\"\nLayers=\" 1 17\"")},
      {"seven flags in their order", "Section=S\n", "\n[S]\nFlags=\"1 0 0 1 0 1 1\"\n",
       [](cJobHandler& job) {
         // The words 1 0 0 1 0 1 1 map to the members in the order checked here, and the mixed
         // pattern would expose most swaps.
         const cPlotParameters& p = job.GetSection(0)->parameters;
         EXPECT_TRUE(p.mirror);
         EXPECT_FALSE(p.rotate90);
         EXPECT_FALSE(p.upsideDown);
         EXPECT_TRUE(p.positiveCoordinates);
         EXPECT_FALSE(p.quickPlot);
         EXPECT_TRUE(p.optimizePenMovement);
         EXPECT_TRUE(p.fillPads);
       },
       header + "Description=\"\"\nSection=Sec_1\n\n" + SectionText("Sec_1", "Flags=\"1 0 0 1 0 1 1\"")},
      {"fewer than seven flags change nothing", "Section=S\n", "\n[S]\nFlags=\"1 1 1 1 1 1 1\"\nFlags=\"1 0 0\"\n",
       [](cJobHandler& job) {
         // The second Flags line has only three words. Had its 0 in second place been applied,
         // rotate90 would now be false; fillPads stands for the flags beyond the short line.
         EXPECT_TRUE(job.GetSection(0)->parameters.rotate90);
         EXPECT_TRUE(job.GetSection(0)->parameters.fillPads);
       },
       header + "Description=\"\"\nSection=Sec_1\n\n" + SectionText("Sec_1", "Flags=\"1 1 1 1 1 1 1\"")},
      {"offsets in inches unless a unit is given", "Section=S\n", "\n[S]\nOffset=\"0.5 1mm\"\n",
       [](cJobHandler& job) {
         // The bare 0.5 is taken as inches, giving 4064000, while 1mm gives 320000. They are
         // written as 500.0mil and 1.0mm, so each coordinate gets its own unit.
         EXPECT_EQ(job.GetSection(0)->parameters.offsetX, Inch / 2);
         EXPECT_EQ(job.GetSection(0)->parameters.offsetY, Mm);
       },
       header + "Description=\"\"\nSection=Sec_1\n\n" + SectionText("Sec_1", "Offset=\"500.0mil 1.0mm\"")},
      {"the pen in millimetres and its velocity", "Section=S\n", "\n[S]\nPen=\"0.3 2\"\nPage=\"11 8.5\"\n",
       [](cJobHandler& job) {
         // Unlike offsets and page sizes, a bare pen width is in millimetres: 0.3 becomes 96000.
         EXPECT_EQ(job.GetSection(0)->parameters.penDiameter, 3 * Mm / 10);
         EXPECT_EQ(job.GetSection(0)->parameters.penVelocity, 2.0);
         // The page's first number is the height and the second the width, so "11 8.5" is 11
         // inches high and 8.5 wide.
         EXPECT_EQ(job.GetSection(0)->parameters.pageHeight, 11 * Inch);
         EXPECT_EQ(job.GetSection(0)->parameters.pageWidth, 17 * Inch / 2);
       },
       header + "Description=\"\"\nSection=Sec_1\n\n" +
           SectionText("Sec_1", "Pen=\"0.3mm 2\"\nPage=\"11000.0mil 8500.0mil\"")},
      {"colours cut where they stop changing", "Section=S\n", "\n[S]\nColors=\" 1 2...\"\n",
       [](cJobHandler& job) {
         // The first colour belongs to entry 1, not 0. The dots after the 2 repeat it from entry 2
         // up to 255.
         const cPlotParameters& p = job.GetSection(0)->parameters;
         EXPECT_EQ(p.penTable[1], 1);
         EXPECT_EQ(p.penTable[2], 2);
         EXPECT_EQ(p.penTable[255], 2);
       },
       header + "Description=\"\"\nSection=Sec_1\n\n" + SectionText("Sec_1", "Colors=\" 1 2...\"")},
      {"colours ending on another colour at 255", "Section=S\n", "\n[S]\nColors=\"4 4\"\n",
       [](cJobHandler& job) { EXPECT_EQ(job.GetSection(0)->parameters.penTable[200], 4); },
       header + "Description=\"\"\nSection=Sec_1\n\n" + SectionText("Sec_1", "Colors=\" 4...\"")},
      {"a description of two lines", "Description=\"first\\nsecond\"\nSection=S\n", "\n[S]\n",
       [](cJobHandler& job) { EXPECT_EQ(job.GetDescription(false), "first\nsecond"); },
       header + "Description=\"first\\nsecond\"\nSection=Sec_1\n\n" + SectionText("Sec_1", "")},
      {"layers keep the order read and are written ascending", "Section=S\n", "\n[S]\nLayers=\"18 1 16\"\n",
       [](cJobHandler& job) {
         // The section holds its layers twice: layerOrder keeps the sequence read, 18 1 16, while
         // the set in layers carries no order. The file gets them ascending, so the reading order
         // does not survive a write.
         EXPECT_EQ(job.GetSection(0)->layerOrder, (QVector<int>{18, 1, 16}));
         EXPECT_TRUE(job.GetSection(0)->layers.Contains(16));
       },
       header + "Description=\"\"\nSection=Sec_1\n\n" + SectionText("Sec_1", "Layers=\" 1 16 18\"")},
      {"layer words that name no layer are left out", "Section=S\n", "\n[S]\nLayers=\"x 0 256 3 -1\"\n",
       [](cJobHandler& job) {
         // The word x is no number, and 0, 256 and -1 name no layer, so only 3 remains. The bad
         // words do not stop the reading of those after them.
         EXPECT_EQ(job.GetSection(0)->layerOrder, (QVector<int>{3}));
         EXPECT_FALSE(job.GetSection(0)->layers.Contains(0));
       },
       header + "Description=\"\"\nSection=Sec_1\n\n" + SectionText("Sec_1", "Layers=\" 3\"")},
      {"device <none>, sheet, scale, tolerances and unknown keys", "Section=S\nColor=1\n",
       "\n[S]\nDevice=\"<none>\"\nSheet=3\nScale=1.25\nTolerance=\"0.1 0.2 0 0 0.05 1e-07\"\nBogus=1\n",
       [](cJobHandler& job) {
         EXPECT_TRUE(job.GetSection(0)->parameters.device.isEmpty());
         // Sheets count from 1 in the file and from 0 in memory, so Sheet=3 is stored as 2 and
         // written as 3 again.
         EXPECT_EQ(job.GetSection(0)->sheet, 2);
         // The fifth of the six tolerances, 0.05, is the lower limit for drills.
         EXPECT_EQ(job.GetSection(0)->parameters.drillToleranceMinus, 0.05);
       },
       header + "Description=\"\"\nSection=Sec_1\n\n" +
           SectionText("Sec_1", "Sheet=3\nScale=1.25\nTolerance=\"0.1 0.2 0 0 0.05 1e-07\"")},
      {"a missing label is skipped", "Section=S\nSection=Missing\n", "\n[S]\nName=\"Only\"\n",
       [this](cJobHandler& job) {
         // The unknown label costs only its own section; the one found before it stays, and the
         // job still counts as loaded.
         EXPECT_EQ(job.GetSectionCount(), 1);
         EXPECT_TRUE(answers.Contains(QStringLiteral("File: %1\nUnknown label: Missing").arg(Path("job.cam"))))
             << answers.Texts().join('|').toStdString();
       },
       header + "Description=\"\"\nSection=Sec_1\n\n" + SectionText("Sec_1", "Name=\"Only\"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Messages of earlier cases must go, or one of them could satisfy a later check.
    answers.Clear();
    const QByteArray text = header + c.job + c.sections;
    std::unique_ptr<cJobHandler> job = Load(text);
    ASSERT_TRUE(job->IsLoaded());
    // The check comes before the writing, so it sees the job just as it was read.
    c.check(*job);
    // The output goes to another name than job.cam, which leaves the file that was read untouched.
    EXPECT_EQ(Written(*job, Path("again.cam")), c.written);
  }
}

TEST_F(JobFile, AFullJobIsWrittenTheSameAfterReadingIt)
{
  // This text already has the form the writer produces: numbered labels, ascending layers, sheets
  // from 1 and colours cut at their last change. Only such a text can be expected back byte for
  // byte. The second section's colours differ up to entry 255, so they end without dots.
  const QByteArray text =
      "[CAM Processor Job]\n"
      "Description[de]=\"<b>Zwei</b> Abschnitte\\nund \\\"Zitate\\\"\"\n"
      "Description[en]=\"Two sections\\nand \\\"quotes\\\"\"\n"
      "Section=Sec_1\n"
      "Section=Sec_2\n"
      "\n"
      "[Sec_1]\n"
      "Name[de]=\"Bestueckung oben\"\n"
      "Name[en]=\"Component side\"\n"
      "Prompt=\"Change the film!\"\n"
      "Device=\"GERBER_RS274X\"\n"
      "Wheel=\".whl\"\n"
      "Rack=\"\"\n"
      "Scale=1\n"
      "Output=\"%N.cmp\"\n"
      "Flags=\"0 0 0 1 0 1 1\"\n"
      "Emulate=\"1\"\n"
      "Offset=\"0.0mil 2.5mm\"\n"
      "Sheet=1\n"
      "Tolerance=\"0 0 0.05 0.05 0 0\"\n"
      "Pen=\"0.1mm 50\"\n"
      "Page=\"12000.0mil 8000.0mil\"\n"
      "Layers=\" 1 17 18 20\"\n"
      "Colors=\" 4 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 2 2 3 7...\"\n"
      "\n"
      "[Sec_2]\n"
      "Name=\"Drills\"\n"
      "Prompt=\"\"\n"
      "Device=\"EXCELLON\"\n"
      "Wheel=\"\"\n"
      "Rack=\"%N.drl\"\n"
      "Scale=0.333333\n"
      "Output=\"%N.drd\"\n"
      "Flags=\"1 1 1 0 1 0 0\"\n"
      "Emulate=\"0\"\n"
      "Offset=\"-100.0mil 0.125mm\"\n"
      "Sheet=4\n"
      "Tolerance=\"0.1 0.1 0 0 0.025 0.025\"\n"
      "Pen=\"12.5mil 0.5\"\n"
      "Page=\"1000.0mm 1.0mm\"\n"
      "Layers=\" 44 45\"\n"
      "Colors=\" 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 "
      "36 37 38 39 40 41 42 43 44 45 46 47 48 49 50 51 52 53 54 55 56 57 58 59 60 61 62 63 64 65 66 67 68 69 70 71 72 "
      "73 74 75 76 77 78 79 80 81 82 83 84 85 86 87 88 89 90 91 92 93 94 95 96 97 98 99 100 101 102 103 104 105 106 "
      "107 108 109 110 111 112 113 114 115 116 117 118 119 120 121 122 123 124 125 126 127 128 129 130 131 132 133 "
      "134 135 136 137 138 139 140 141 142 143 144 145 146 147 148 149 150 151 152 153 154 155 156 157 158 159 160 "
      "161 162 163 164 165 166 167 168 169 170 171 172 173 174 175 176 177 178 179 180 181 182 183 184 185 186 187 "
      "188 189 190 191 192 193 194 195 196 197 198 199 200 201 202 203 204 205 206 207 208 209 210 211 212 213 214 "
      "215 216 217 218 219 220 221 222 223 224 225 226 227 228 229 230 231 232 233 234 235 236 237 238 239 240 241 "
      "242 243 244 245 246 247 248 249 250 251 252 253 254 255\"\n";
  std::unique_ptr<cJobHandler> job = Load(text);
  ASSERT_TRUE(job->IsLoaded());
  ASSERT_EQ(job->GetSectionCount(), 2);
  // 2.5mm is 800000 units, and the -100.0mil below is -812800, so a sign survives the reading.
  EXPECT_EQ(job->GetSection(0)->parameters.offsetY, 5 * Mm / 2);
  EXPECT_EQ(job->GetSection(1)->parameters.offsetX, -100 * Mil);
  EXPECT_EQ(job->GetSection(1)->sheet, 3);
  EXPECT_EQ(job->GetSection(0)->parameters.penTable[255], 7);
  const QByteArray first = Written(*job, Path("first.cam"));
  EXPECT_EQ(first, text);
  // The written file is read by a new handler and written once more, which shows that the writer's
  // own output is read without loss.
  std::unique_ptr<cJobHandler> again = Load(first, QStringLiteral("second.cam"));
  EXPECT_EQ(Written(*again, Path("third.cam")), text);
}

TEST_F(JobFile, SectionsCopiedRemovedAndChanged)
{
  // The layers are deliberately not ascending, so the copy made below can show that it keeps their
  // order too.
  std::unique_ptr<cJobHandler> job = Load("[CAM Processor Job]\nSection=S\n\n[S]\nName=\"Top\"\nLayers=\"18 1\"\n");
  EXPECT_FALSE(job->IsModified(true));
  EXPECT_FALSE(job->IsModified(false));
  // A negative index gives the first section, whereas an index past the last gives null.
  cJobSection* first = job->GetSection(-3);
  ASSERT_EQ(first, job->GetSection(0));
  EXPECT_EQ(job->GetSection(1), nullptr);

  cJobSection* copy = job->InsertSectionCopy(first);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(job->IndexOf(copy), 1);
  EXPECT_EQ(copy->name, "Top");
  EXPECT_EQ(copy->layerOrder, (QVector<int>{18, 1}));
  EXPECT_EQ(copy->Checksum(), first->Checksum());
  // The added copy alone makes the job modified, though its content equals that of the first
  // section.
  EXPECT_TRUE(job->IsModified(false));
  job->RemoveSection(copy);
  EXPECT_EQ(job->GetSectionCount(), 1);
  // Removing the copy makes the job unmodified again, so the answer follows the present content
  // and is not a flag that stays set.
  EXPECT_FALSE(job->IsModified(false));

  // The changes touch different kinds of data: a number, a name, the layer set, a text among the
  // parameters and one pen table entry. A member left out of the comparison would show up under
  // its own name.
  const struct {
    const char* what;
    std::function<void(cJobSection&)> change;
  } changes[] = {
      {"sheet", [](cJobSection& s) { s.sheet = 2; }},
      {"name", [](cJobSection& s) { s.SetName(QStringLiteral("Bottom")); }},
      {"layer", [](cJobSection& s) { s.layers.Insert(16); }},
      {"device", [](cJobSection& s) { s.parameters.device = QStringLiteral("PS"); }},
      {"colour", [](cJobSection& s) { s.parameters.penTable[7] = 3; }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    // A full copy of the section, put back after the change, so that each case starts from the
    // state that was read.
    const cJobSection saved = *first;
    c.change(*first);
    EXPECT_TRUE(job->IsModified(false));
    *first = saved;
    EXPECT_FALSE(job->IsModified(false));
  }
}

TEST_F(JobFile, WhatIsNoJobReadsAsNotLoaded)
{
  cJobHandler missing(Path("missing.cam"));
  missing.Read();
  EXPECT_FALSE(missing.IsLoaded());
  std::unique_ptr<cJobHandler> other = Load("[Other]\nSection=S\n\n[S]\nName=\"x\"\n");
  EXPECT_FALSE(other->IsLoaded());
  EXPECT_EQ(other->GetSectionCount(), 0);
  std::unique_ptr<cJobHandler> json = Load("{\"outputs\": []}\n");
  EXPECT_FALSE(json->IsLoaded());
  // None of the three attempts raised a message, not even the missing file; IsLoaded is the only
  // sign of failure.
  EXPECT_TRUE(answers.Messages().isEmpty()) << answers.Texts().join('|').toStdString();

  // An empty job offers one default section to edit.
  cJobHandler empty{QString()};
  EXPECT_FALSE(empty.HasFileName());
  // With no file behind the job, index 0 still gives a section, with the default name "*", and it
  // then counts as one of the job's sections.
  ASSERT_NE(empty.GetSection(0), nullptr);
  EXPECT_EQ(empty.GetSection(0)->name, "*");
  EXPECT_EQ(empty.GetSectionCount(), 1);
}

TEST_F(JobFile, DescriptionReadAgainLeavesTheSections)
{
  std::unique_ptr<cJobHandler> job =
      Load("[CAM Processor Job]\nDescription[en]=\"English\"\nDescription[de]=\"Deutsch\"\nSection=S\n\n[S]\n");
  ASSERT_EQ(job->GetSectionCount(), 1);
  // Replaces the file the handler was loaded from, since job.cam is the default name in Load. The
  // new text has no sections.
  ASSERT_TRUE(WriteFileBytes(Path("job.cam"), "[CAM Processor Job]\nDescription=\"Changed\\nnow\"\n"));
  // With true the description comes from the file as it is now, with \n turned into a line break;
  // the sections in memory stay, although the file no longer names any.
  EXPECT_EQ(job->GetDescription(true), "Changed\nnow");
  EXPECT_EQ(job->GetSectionCount(), 1);
}

TEST_F(JobFile, OutputFolderMovesTheOutputFile)
{
  // One section serves the cases in turn, so from the second on it already has /out as its folder
  // and only outputFile is set anew.
  cJobSection section;
  const struct {
    const char* output;
    const char* expected;
  } cases[] = {
      {"%N.cmp", "/out/%N.cmp"},
      {"sub/board.gerber.gbr", "/out/board.gerber.gbr"},
      {"plain", "/out/plain"},
  };
  for (const auto& c : cases) {
    section.parameters.outputFile = QString::fromUtf8(c.output);
    // Only the last part of the path is kept: sub/board.gerber.gbr loses sub but keeps both
    // suffixes, and the placeholder %N passes through unchanged.
    section.SetOutputFolder(QStringLiteral("/out"));
    EXPECT_EQ(section.parameters.outputFile, QString::fromUtf8(c.expected));
    EXPECT_EQ(section.GetOutputFolder(), "/out");
    EXPECT_EQ(section.parameters.workingFolder, "/out");
  }
}

}  // namespace JobFileTest
