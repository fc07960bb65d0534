/*
 * kinds() names each encoding measured, with its language, code page and flags; words() gives that
 * language's vocabulary; sample() builds a file no longer than asked from it with the caller's
 * generator; and readsRight() judges a detected codec against the kind's own. The caller's mt19937
 * is the only source of chance, so one seed gives one corpus. The table of kinds is built once, on
 * the first call.
 */
#pragma once

// Text files in many encodings, made up from our own word lists with a seeded
// generator, for measuring how well the encoding of a file is told from its
// bytes. Used by the detection test and by detectaccuracy.

#include "merge/text/Codec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <random>
#include <vector>

namespace DetectionCorpus {

enum class Language { Simplified, Traditional, Japanese, Korean, French };

struct Kind {
    const char *name;
    Language language;
    int codePage;     // what the file is written in
    bool mark;        // with a byte-order mark
    bool rareChinese; // with characters GBK lacks (GB18030's four-byte ones)
    int homeCodePage; // the ANSI code page of the locale such files come from
};

inline const std::vector<Kind> &kinds()
{
    // Twelve kinds. The eight Simplified ones share one vocabulary and differ only in codec and
    // mark, so each encoding is measured on the same kind of text; only GB18030 gets the rare
    // characters.
    static const std::vector<Kind> all = {
        {"GBK", Language::Simplified, 936, false, false, 936},
        {"GB18030", Language::Simplified, 54936, false, true, 936},
        {"UTF-8", Language::Simplified, 65001, false, false, 936},
        {"UTF-8 mark", Language::Simplified, 65001, true, false, 936},
        {"UTF-16LE", Language::Simplified, 1200, false, false, 936},
        {"UTF-16LE mark", Language::Simplified, 1200, true, false, 936},
        {"UTF-16BE", Language::Simplified, 1201, false, false, 936},
        {"UTF-16BE mark", Language::Simplified, 1201, true, false, 936},
        {"Big5", Language::Traditional, 950, false, false, 950},
        {"Shift_JIS", Language::Japanese, 932, false, false, 932},
        {"EUC-KR", Language::Korean, 949, false, false, 949},
        {"CP1252", Language::French, 1252, false, false, 1252},
    };
    return all;
}

inline QStringList words(Language language)
{
    const char16_t *list = nullptr;
    switch (language) {
    case Language::Simplified:
        // "已经" is listed twice, so it is drawn twice as often; the run of punctuation has no
        // spaces and is one word.
        list = u"我们 你们 他们 今天 明天 已经 时候 知道 什么 这个 那个 没有 一个 自己 "
               u"可以 因为 所以 但是 如果 还是 已经 看见 说道 起来 出来 回来 地方 事情 "
               u"问题 世界 时间 现在 开始 发现 突然 终于 慢慢 轻轻 大家 师父 弟子 宗门 "
               u"修炼 功法 灵气 剑气 长老 掌门 城主 少年 少女 姑娘 公子 皇帝 大人 将军 "
               u"天空 大地 山峰 河水 森林 风雨 月光 阳光 黑夜 清晨 心中 眼中 脸上 身体 "
               u"声音 力量 速度 危险 安全 秘密 真相 消息 朋友 敌人 家族 学校 老师 学生 "
               u"工作 生活 公司 城市 手机 电脑 网络 故事 小说 作者 读者 章节 内容 "
               u"微微一笑 点了点头 摇了摇头 深吸一口气 不由得 忍不住 怎么可能 "
               u"，，，，，，。。。。。！？、；：“”…… ";
        break;
    case Language::Traditional:
        list = u"我們 你們 他們 今天 明天 已經 時候 知道 什麼 這個 那個 沒有 一個 自己 "
               u"可以 因為 所以 但是 如果 還是 看見 說道 起來 出來 回來 地方 事情 問題 "
               u"世界 時間 現在 開始 發現 突然 終於 慢慢 輕輕 大家 師父 弟子 修煉 長老 "
               u"掌門 城主 少年 姑娘 公子 皇帝 將軍 天空 大地 山峰 河水 森林 風雨 月光 "
               u"黑夜 清晨 心中 眼中 臉上 身體 聲音 力量 速度 危險 秘密 真相 消息 朋友 "
               u"敵人 家族 學校 老師 學生 工作 生活 公司 城市 電腦 網路 故事 小說 "
               u"，，，，，。。。。！？、；：「」…… ";
        break;
    case Language::Japanese:
        list = u"わたし あなた これ それ あれ ここ そこ です ます でした ません ない "
               u"する した して いる いた ある あった なる なった という ような から "
               u"まで けれど しかし そして また もう まだ とても すこし 今日 明日 "
               u"時間 世界 学校 先生 学生 会社 仕事 電話 友達 家族 日本 東京 本当 "
               u"気持ち 言葉 問題 大丈夫 コンピュータ インターネット ニュース テレビ "
               u"カメラ ホテル レストラン メール ゲーム アニメ 、、、。。。！？「」 ";
        break;
    case Language::Korean:
        list = u"저는 우리 당신 그리고 하지만 그래서 오늘 내일 어제 시간 세계 학교 "
               u"선생님 학생 회사 친구 가족 한국 서울 사람 이야기 생각 마음 사랑 "
               u"있습니다 없습니다 합니다 했습니다 입니다 아닙니다 좋아요 싫어요 "
               u"많이 조금 정말 아주 너무 빨리 천천히 같이 먼저 나중에 다시 "
               u"컴퓨터 인터넷 뉴스 텔레비전 카메라 호텔 식당 음식 물 밥 "
               u", , , . . . ! ";
        break;
    case Language::French:
        // Every character here, the German words included, is one Windows-1252 holds.
        list = u"le la les un une des et ou mais donc car je tu il elle nous vous ils "
               u"été être avoir fait très déjà après où là à ça ç'est élève école "
               u"français garçon cœur œuvre château forêt fenêtre tête fête même "
               u"deuxième première mère père frère sœur noël été hiver café thé "
               u"Größe Straße müssen über schön Mädchen Grüße Bär "
               u"« » … – € , , , . . . ! ";
        break;
    }
    // Split at single spaces, empty parts dropped: "，，，。。！？" is one word, while ", , ," in the
    // Korean and French lists is three commas.
    return QString::fromUtf16(list).split(u' ', Qt::SkipEmptyParts);
}

inline const Codec &codecOf(const Kind &kind)
{
    return Codec::forCodePage(kind.codePage);
}

// A chapter file of about size bytes (never more) in kind's encoding: lines
// of words, some ASCII among them (numbers, names, addresses), a heading now
// and then. Characters are never cut in two.
inline QByteArray sample(const Kind &kind, qsizetype size, std::mt19937 &random)
{
    static const QStringList ascii = {
        QStringLiteral("2023"),
        QStringLiteral("OK"),
        QStringLiteral("QQ"),
        QStringLiteral("VIP"),
        QStringLiteral("100"),
        QStringLiteral("Tom"),
        QStringLiteral("www.example.com"),
        QStringLiteral("3.14"),
        QStringLiteral("A"),
        QStringLiteral("B"),
        QStringLiteral("(1)"),
        QStringLiteral("Chapter"),
    };
    static const QStringList rare = {QStringLiteral("😀"), QStringLiteral("𠀀"), QStringLiteral("µ"),
                                     QStringLiteral("ㆍ")};
    const QStringList vocabulary = words(kind.language);
    // Chinese and Japanese words run together; Korean and French ones get a space after each.
    const bool spaced = kind.language == Language::Korean || kind.language == Language::French;
    const Codec &codec = codecOf(kind);
    // The mark counts toward size, so a marked sample holds fewer bytes of text.
    QByteArray bytes = kind.mark ? codec.bom().toByteArray() : QByteArray();
    std::uniform_int_distribution<int> percent(0, 99);
    // Headings number on from a random start below 500: the first is chapter + 1.
    int chapter = int(random() % 500);
    while (bytes.size() < size) {
        QString piece;
        // Out of 100: 0–1 a heading, 2–7 a line break, 8–13 an ASCII word in spaces, 14–15 a rare
        // character only for rareChinese kinds, and for other kinds these two fall through to a
        // word, as does every other roll.
        const int roll = percent(random);
        if (roll < 2) {
            piece = QStringLiteral("\r\n\r\n%1 %2\r\n")
                        .arg(QString::number(++chapter), vocabulary[random() % 40]);
        } else if (roll < 8) {
            piece = QStringLiteral("\r\n");
        } else if (roll < 14) {
            piece = ascii[random() % ascii.size()];
            piece = u' ' + piece + u' ';
        } else if (roll < 16 && kind.rareChinese) {
            // "😀" and "𠀀" lie beyond the Basic Multilingual Plane, which GB18030 writes in four
            // bytes.
            piece = rare[random() % rare.size()];
        } else {
            piece = vocabulary[random() % vocabulary.size()];
            if (spaced)
                piece += u' ';
        }
        QByteArray encoded = codec.encode(piece);
        // A piece that would pass size is cut character by character; a surrogate pair is encoded
        // as one, so a character beyond the Basic Multilingual Plane is never split. Example in
        // GBK: size 10, 8 bytes so far, piece "我们" (4 bytes): "我" brings it to 10, "们" would make
        // 12, so 10 bytes are returned.
        if (bytes.size() + encoded.size() > size) {
            // The piece's characters, one by one, while they fit.
            for (qsizetype i = 0; i < piece.size(); ++i) {
                const qsizetype length = piece[i].isHighSurrogate() ? 2 : 1;
                const QByteArray one = codec.encode(QStringView(piece).mid(i, length));
                // The sample ends at the first character that does not fit, even if a shorter one
                // later would.
                if (bytes.size() + one.size() > size)
                    return bytes;
                bytes += one;
                i += length - 1;
            }
            return bytes;
        }
        bytes += encoded;
    }
    return bytes;
}

// True when codec reads bytes as the text kind's own codec does.
inline bool readsRight(const Codec &codec, const Kind &kind, const QByteArray &bytes)
{
    const Codec &own = codecOf(kind);
    // Counted right also when another codec reads the bytes to the same text, such as GB18030 for
    // a GBK file, whose bytes both read alike.
    return &codec == &own || codec.decodeFile(bytes, QString()) == own.decodeFile(bytes, QString());
}

} // namespace DetectionCorpus
