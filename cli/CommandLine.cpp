#include "cli/CommandLine.h"

namespace {

CommandLine failedUsage(const QString &text)
{
    CommandLine result;
    result.action = CommandLine::Action::UsageError;
    result.usageError = text;
    return result;
}

// The encoding names of the window, letter case ignored.
bool encodingByName(const QString &name, Encoding &encoding)
{
    const QStringList &names = encodingNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) {
            encoding = static_cast<Encoding>(i);
            return true;
        }
    }
    return false;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine result;
    bool optionsEnded = false;
    bool haveOutput = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
            result.files.append(argument);
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }

        // "--name=value" and "-xvalue" carry their value; otherwise it is the
        // next argument.
        QString option = argument;
        QString value;
        bool inlineValue = false;
        if (argument.startsWith(u"--")) {
            const qsizetype equals = argument.indexOf(u'=');
            if (equals > 0) {
                option = argument.left(equals);
                value = argument.mid(equals + 1);
                inlineValue = true;
            }
        } else if (argument.size() > 2) {
            option = argument.left(2);
            value = argument.mid(2);
            inlineValue = true;
        }
        const auto takeValue = [&]() -> bool {
            if (inlineValue)
                return true;
            if (i + 1 >= arguments.size())
                return false;
            value = arguments[++i];
            return true;
        };
        const auto flag = [&](bool &target) -> bool {
            if (inlineValue)
                return false;
            target = true;
            return true;
        };

        if (option == u"-h" || option == u"--help") {
            if (inlineValue)
                return failedUsage(QStringLiteral("option '%1' takes no value").arg(option));
            result.action = Action::Help;
            return result;
        }
        if (option == u"--version") {
            if (inlineValue)
                return failedUsage(QStringLiteral("option '%1' takes no value").arg(option));
            result.action = Action::Version;
            return result;
        }
        if (option == u"-o" || option == u"--output") {
            if (!takeValue())
                return failedUsage(QStringLiteral("option '%1' needs the output path").arg(option));
            result.output = value;
            haveOutput = true;
        } else if (option == u"-e" || option == u"--encoding") {
            if (!takeValue())
                return failedUsage(
                    QStringLiteral("option '%1' needs an encoding name").arg(option));
            if (!encodingByName(value, result.encoding))
                return failedUsage(QStringLiteral("unknown encoding '%1' (use one of: %2)")
                                       .arg(value, encodingNames().join(QStringLiteral(", "))));
        } else if (option == u"--add-name") {
            if (!flag(result.addFileName))
                return failedUsage(QStringLiteral("option '%1' takes no value").arg(option));
        } else if (option == u"--add-blank-line") {
            if (!flag(result.addBlankLine))
                return failedUsage(QStringLiteral("option '%1' takes no value").arg(option));
        } else if (option == u"--remove-duplicates") {
            if (!flag(result.removeDuplicates))
                return failedUsage(QStringLiteral("option '%1' takes no value").arg(option));
        } else {
            return failedUsage(QStringLiteral("unknown option '%1'").arg(argument));
        }
    }
    if (!haveOutput)
        return failedUsage(QStringLiteral("the output path is missing (-o OUTPUT)"));
    if (result.output.isEmpty() || result.output.endsWith(u'/'))
        return failedUsage(
            QStringLiteral("the output path '%1' does not name a file").arg(result.output));
    return result;
}

QString CommandLine::helpText()
{
    return QStringLiteral(
        "Usage: txtmerge-cli [options] -o OUTPUT FILE...\n"
        "Joins the text files, in the order given, into the new file OUTPUT.\n"
        "An existing OUTPUT is replaced only once the new one is complete: the new\n"
        "file takes its place, so other hard links to the old file keep the old\n"
        "content, and the folder must allow new files. OUTPUT must be a regular file\n"
        "or missing; devices, FIFOs and links through /proc such as /dev/stdout are\n"
        "refused.\n"
        "\n"
        "  -o, --output OUTPUT      the file to write; - writes to standard output\n"
        "  -e, --encoding NAME      read every file and write OUTPUT in this encoding:\n"
        "                           ANSI (default), Unicode, \"Unicode big endian\",\n"
        "                           ASCII, UTF-8 or UTF-7; letter case does not matter\n"
        "      --add-name           put a line with the file's name before its lines\n"
        "      --add-blank-line     put a line of five spaces after each file's lines\n"
        "      --remove-duplicates  sort the lines in the order of your language,\n"
        "                           keeping one of each group of lines that differ\n"
        "                           only in letter case or width\n"
        "  -h, --help               show this help\n"
        "      --version            show the version\n"
        "\n"
        "Files that do not exist, folders and other non-regular files are passed over.\n"
        "At least two files must be given.\n"
        "Exit status: 0 merged, 1 the merge failed, 2 wrong arguments.\n"
        "\n"
        "用法: txtmerge-cli [选项] -o 输出文件 文件...\n"
        "按给出的顺序把文本文件合并为新文件“输出文件”。\n"
        "已有的输出文件只在新文件完整写好后才被替换: 新文件取代旧文件, 所以旧文件的\n"
        "其他硬链接仍是旧内容, 并且所在文件夹必须允许新建文件。输出文件必须是普通文件\n"
        "或尚不存在; 设备、管道 (FIFO) 和经过 /proc 的链接 (如 /dev/stdout) 会被拒绝。\n"
        "\n"
        "  -o, --output 输出文件    要写入的文件; - 表示写到标准输出\n"
        "  -e, --encoding 名称      读取所有文件和写入输出文件所用的编码:\n"
        "                           ANSI (默认)、Unicode、\"Unicode big endian\"、\n"
        "                           ASCII、UTF-8 或 UTF-7; 不区分大小写\n"
        "      --add-name           在文件内容前加注文件名\n"
        "      --add-blank-line     在每个文件内容后加空行 (五个空格)\n"
        "      --remove-duplicates  清除重复行: 按您的语言排序, 只差大小写或全角半角的行\n"
        "                           只保留一行\n"
        "  -h, --help               显示本帮助\n"
        "      --version            显示版本\n"
        "\n"
        "不存在的文件、文件夹和其他非普通文件会被跳过。至少要给出两个文件。\n"
        "退出状态: 0 合并成功, 1 合并失败, 2 参数错误。\n");
}
