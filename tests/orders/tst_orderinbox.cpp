// One look at the inbox: only whole files are read, each taken or refused with its reason,
// an id never taken twice, a flood read a bounded part at a time.
#include <QtTest>

#include <map>

#include "OrderInbox.h"

using namespace ormik;

namespace {

// The id is spliced between two raw strings without escaping, so it must hold no quote or
// backslash.
std::string OrderText(const std::string& id) {
  return R"({"id":")" + id +
         R"(","product":"p","lot":"l","dose_kg":12,"batches":3,"tolerance_kg":0.05})";
}

// A folder of files in memory; counts what was read.
struct Folder {
  // The map keeps names sorted, so the listing comes in name order; the duplicate test relies on
  // a.json standing before c.json.
  std::map<std::string, std::string> files;
  std::vector<std::string> reads;

  // An entry carries only name and size, which is enough to refuse a file that is too large
  // without reading it.
  std::vector<InboxEntry> Listing() const {
    std::vector<InboxEntry> listing;
    for (const auto& [name, text] : files) listing.push_back({name, std::int64_t(text.size())});
    return listing;
  }
  // The sets hold different things: decided has file names, known has order ids. The caller
  // carries both from one look to the next.
  std::vector<InboxDecision> Look(const std::set<std::string>& decided = {},
                                  const std::set<std::string>& known = {}) {
    return LookAtInbox(Listing(), decided, known,
                       [this](const std::string& name) -> std::optional<std::string> {
                         // Noted before the lookup, so that a read that fails is counted too.
                         reads.push_back(name);
                         const auto found = files.find(name);
                         // The text "unreadable" plays a file whose read fails; no value comes
                         // back, and the look has to turn that into a rejection.
                         if (found == files.end() || found->second == "unreadable")
                           return std::nullopt;
                         return found->second;
                       });
  }
};

}  // namespace

class TstOrderInbox : public QObject {
  Q_OBJECT

 private slots:
  void namesStillBeingWrittenAreLeftAlone_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ready");
    // A ready name ends in .json, has something before that suffix and does not begin with a dot.
    // Having .json in the middle is not enough, as the last row shows.
    QTest::newRow("order") << "o-17.json" << true;
    QTest::newRow("cyrillic") << "заказ 17.json" << true;
    QTest::newRow("temporary suffix") << "o-17.json.tmp" << false;
    QTest::newRow("part") << "o-17.part" << false;
    QTest::newRow("hidden while written") << ".o-17.json" << false;
    QTest::newRow("only the suffix") << ".json" << false;
    QTest::newRow("another kind") << "o-17.txt" << false;
    QTest::newRow("an error note") << "o-17.json.error.txt" << false;
  }
  void namesStillBeingWrittenAreLeftAlone() {
    QFETCH(QString, name);
    QFETCH(bool, ready);
    QCOMPARE(IsReadyOrderName(name.toStdString()), ready);
  }

  void eachFileTakenOrRefusedWithItsReason() {
    Folder folder;
    folder.files["a.json"] = OrderText("A-1");
    folder.files["b.json"] = "{ not json";
    folder.files["c.json"] = OrderText("A-1");  // the same id as a.json, in the same look
    folder.files["d.json"] = OrderText("DONE-5");
    folder.files["e.json"] = "unreadable";
    // 65537 bytes, one more than the limit, so the row also fixes where the limit lies.
    folder.files["f.json"] = std::string(64 * 1024 + 1, ' ');
    folder.files["g.json.tmp"] = OrderText("G");
    // DONE-5 is known from earlier while no file is decided yet, so d.json is read and then
    // refused for its id.
    const std::vector<InboxDecision> decisions = folder.Look({}, {"DONE-5"});
    // Seven files but six decisions: g.json.tmp gets none, not even a rejection, so a later look
    // can still take it under its final name.
    QCOMPARE(decisions.size(), std::size_t{6});
    std::map<std::string, std::string> verdicts;
    for (const InboxDecision& d : decisions) {
      // Exactly one of the two is set: an order without a reason, or a reason without an order.
      QVERIFY(d.order.has_value() != !d.rejection.empty());
      verdicts[d.name] = d.order ? "taken " + d.order->id : d.rejection;
    }
    QCOMPARE(QString::fromStdString(verdicts["a.json"]), QStringLiteral("taken A-1"));
    QVERIFY(QString::fromStdString(verdicts["b.json"]).startsWith("файл не является JSON"));
    // A-1 was not among the known ids passed in; the look must itself remember what it took from
    // a.json a moment before.
    QCOMPARE(QString::fromStdString(verdicts["c.json"]),
             QStringLiteral("заказ «A-1» уже есть у этих весов"));
    QCOMPARE(QString::fromStdString(verdicts["d.json"]),
             QStringLiteral("заказ «DONE-5» уже есть у этих весов"));
    QCOMPARE(QString::fromStdString(verdicts["e.json"]), QStringLiteral("файл не читается"));
    QCOMPARE(QString::fromStdString(verdicts["f.json"]), QStringLiteral("файл больше 64 КБ"));
    // Too large is refused unread; the temporary name is never read.
    QVERIFY(std::find(folder.reads.begin(), folder.reads.end(), "f.json") == folder.reads.end());
    QVERIFY(std::find(folder.reads.begin(), folder.reads.end(), "g.json.tmp") ==
            folder.reads.end());
  }

  void filesDecidedBeforeAreNotReadAgain() {
    Folder folder;
    folder.files["a.json"] = OrderText("A-1");
    folder.files["b.json"] = OrderText("B-1");
    // a.json has to be skipped by its name. Were it judged again, its own id, now known, would get
    // it refused as a duplicate.
    const std::vector<InboxDecision> decisions = folder.Look({"a.json"}, {"A-1"});
    QCOMPARE(decisions.size(), std::size_t{1});
    QCOMPARE(decisions[0].name, std::string("b.json"));
    QCOMPARE(folder.reads, std::vector<std::string>{"b.json"});
  }

  void aFloodIsReadABoundedPartAtATime() {
    Folder folder;
    for (int i = 0; i < 200; ++i) {
      const std::string id = "F-" + std::to_string(1000 + i);
      folder.files[id + ".json"] = OrderText(id);
    }
    std::set<std::string> decided;
    std::set<std::string> known;
    std::size_t looks = 0;
    while (decided.size() < folder.files.size()) {
      const std::vector<InboxDecision> decisions = folder.Look(decided, known);
      // A look that decided nothing would leave both sets as they were and the loop would never
      // end, so it fails here instead.
      QVERIFY(!decisions.empty());
      QVERIFY(decisions.size() <= kMaxOrdersPerLook);
      for (const InboxDecision& d : decisions) {
        QVERIFY2(d.order.has_value(), d.rejection.c_str());
        // Both sets must grow together: the name keeps the file from being read again, the id
        // keeps another file from bringing the same order.
        decided.insert(d.name);
        known.insert(d.order->id);
      }
      ++looks;
    }
    QCOMPARE(looks, std::size_t{4});  // 64 + 64 + 64 + 8
    // One read per file over all four looks: files beyond the bound are left for later, not read
    // and dropped.
    QCOMPARE(folder.reads.size(), std::size_t{200});
  }
};

// The look is a plain function call here, so no application object or event loop is needed.
QTEST_APPLESS_MAIN(TstOrderInbox)
#include "tst_orderinbox.moc"
