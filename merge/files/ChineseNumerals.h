#pragma once

#include <QByteArray>
#include <QChar>
#include <QStringView>

// The numbers of chapter names written in Chinese: "第一百零一章",
// "第二〇二三期", "卷三十五".

// 〇 零 一 二 三 四 五 六 七 八 九 两 十 百 千 万 亿 (and 兩 萬 億), the
// financial forms 壹 贰 叁 肆 伍 陆 柒 捌 玖 拾 佰 仟 (and 貳 參 陸), and the
// tens 廿 (20) 卅 (30) 卌 (40).
bool isChineseNumeral(QChar c);

// The value of a run of Chinese numerals, as decimal digits without leading
// zeros ("0" for zero). Without 十 百 千 万 亿 the run is read digit by digit
// ("二〇二三" is 2023, and leadingZeros counts the 〇 and 零 before the first
// other digit); with them as a Chinese number ("一百零五" 105, "十二" 12,
// "一百五" 150, "三万五" 35000). A run no one would write still gets one
// value, the same every time; values from 10^18 up are all 10^18.
QByteArray chineseNumeralValue(QStringView run, int &leadingZeros);
