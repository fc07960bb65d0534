/*
 * Turns the program's arguments into a CommandLine and fills its file list. parse walks the
 * arguments once, turning each non-option into a FileRow and each option, with its value inline or
 * in the next argument, into a field; it stops at the first mistake with a UsageError result, or
 * at once for help or version. takeListedFiles must come after parse: it reads each --files-from
 * list piece by piece through readList, appendListedNames and appendRow, which add rows after the
 * FILE arguments, and then sorts every row for --sort name.
 */
#include "cli/CommandLine.h"

#include "merge/base/Exceptions.h"
#include "merge/base/FilePath.h"
#include "merge/dedup/MemoryBudget.h"
#include "merge/files/FileRow.h"
#include "merge/files/NaturalOrder.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// --help names the floor of the memory budget.
static_assert(kMemoryBudgetFloor == qint64(1) << 20);

namespace {

// A fresh result is built rather than the one being parsed, so a usage error carries only its
// action and text; every field parsed before the mistake is dropped.
CommandLine failedUsage(const QString &text)
{
    CommandLine result;
    result.action = CommandLine::Action::UsageError;
    // Arguments quoted here may hold bytes that are not UTF-8.
    result.usageError = displayName(text);
    return result;
}

// The row of the path whose bytes entry holds, built as fileRowFor builds it
// from pathFromBytes(entry) ("/" is one byte in every UTF-8 sequence and
// never part of a longer one). Rows of one folder share its text, and each
// name is held in no more room than it needs: a list of a million names
// costs a few times their bytes.
void appendRow(QList<FileRow> &files, QByteArrayView entry)
{
    // lastIndexOf gives -1 when there is no slash, so the folder is empty: "a.txt" gives folder ""
    // and name "a.txt", while "dir/sub/a.txt" gives folder "dir/sub/" (8 bytes, slash kept) and
    // name "a.txt".
    const qsizetype folderLength = entry.lastIndexOf('/') + 1;
    // A copy of just its length: squeezed in place instead, each name would
    // leave a small hole in the heap that the next row's larger strings
    // cannot use, a third as much again as the names over a long list.
    const QString name = pathFromBytes(entry.sliced(folderLength));
    // QString(constData, size) allocates a new string of exactly name.size() characters, which is
    // the copy of just its length described above.
    FileRow row(pathFromBytes(entry.first(folderLength)), QString(name.constData(), name.size()));
    // Only the previous row is compared, so only runs of names from one folder share its text; a
    // list that alternates between two folders keeps a separate copy of the folder in each row.
    if (!files.isEmpty() && files.constLast().folder == row.folder)
        row.folder = files.constLast().folder;
    files.append(std::move(row));
}

// The names of a list: ended by NUL, or by LF with one CR before it dropped
// (lists made on Windows). An empty entry names nothing; with the last entry
// unended, a list may or may not end in a separator. Returns what list holds
// after its last separator, for the next piece to finish.
QByteArrayView appendListedNames(QByteArrayView list, bool nullSeparated, QList<FileRow> &files)
{
    // Both kinds of list are scanned the same way; only the separator and the CR rule differ.
    const char separator = nullSeparated ? '\0' : '\n';
    // Each pass searches what is left after the last separator, and the loop ends when none
    // remains. For the LF list "a\r\nb\n\nc" this yields "a", then "b", skips the empty entry and
    // returns "c" unfinished.
    for (qsizetype end = list.indexOf(separator); end >= 0; end = list.indexOf(separator)) {
        QByteArrayView entry = list.first(end);
        list = list.sliced(end + 1);
        // Only one CR is dropped, and only in LF lists: with -0 a name keeps every byte, CR
        // included.
        if (!nullSeparated && entry.endsWith('\r'))
            entry.chop(1);
        if (!entry.isEmpty())
            appendRow(files, entry);
    }
    // The returned view points into the caller's bytes, so the caller has to copy it before those
    // bytes change or are freed.
    return list;
}

// Appends the names of the list at path ("-": standard input) to files, or
// returns the errno of the failure. A pipe is read as well as a file: lists
// often come from "find -print0 |" or a shell's <(...). Read piece by piece,
// so that a list of a million names costs its names, not its bytes as well.
int readList(const QString &path, bool nullSeparated, QList<FileRow> &files)
{
    // Only a list may be "-"; parse refuses "-" as a file to merge.
    const bool standardInput = path == u"-";
    const QByteArray name = pathBytes(path);
    // open takes a C string, so a NUL inside the path bytes would cut the name short and open some
    // other path; such a path is reported as not existing instead.
    if (!standardInput && name.contains('\0'))
        return ENOENT;
    // O_CLOEXEC keeps the list's descriptor from being inherited by any program started later.
    const int fd = standardInput ? STDIN_FILENO : ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    QByteArray pending;
    char buffer[65536];
    for (;;) {
        // A read broken by a signal is retried. Any other failure records errno and ends the loop,
        // and a read of 0 means the end of the list.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = errno;
        if (got <= 0)
            break;
        // Only the unfinished tail from the previous read sits before the new bytes, so pending
        // never holds more than one entry's start plus one buffer.
        pending.append(buffer, got);
        // toByteArray copies the remaining tail out of pending before the assignment replaces
        // pending, so the view never outlives the bytes it points into.
        pending = appendListedNames(pending, nullSeparated, files).toByteArray();
    }
    // Standard input is left open; only a descriptor this function opened is closed.
    if (!standardInput)
        ::close(fd);
    // After a read error the unfinished tail is dropped, while the rows already taken from this
    // list stay in files.
    if (error == 0 && !pending.isEmpty()) {
        // The last entry, unended.
        pending.append(nullSeparated ? '\0' : '\n');
        appendListedNames(pending, nullSeparated, files);
    }
    return error;
}

// The encoding names of the window, letter case ignored.
bool encodingByName(const QString &name, Encoding &encoding)
{
    // The position of a name in encodingNames is cast straight to Encoding, so the order of that
    // list is taken as the order of the enum.
    const QStringList &names = encodingNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) {
            // encoding is written only on a match; on failure the caller's value is left as it
            // was.
            encoding = static_cast<Encoding>(i);
            return true;
        }
    }
    return false;
}

} // namespace

// Options may come before, between or after files. A repeated option generally takes its last
// value, except --files-from, which collects every list.
CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine result;
    bool optionsEnded = false;
    bool haveOutput = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // Standard input is no file to merge: "-" would else be passed over
        // as a missing file without a word.
        if (argument == u"-")
            return failedUsage(QStringLiteral("'-' cannot be merged: standard input is not read as "
                                              "a file (name a file called - as ./-)"));
        // After "--" every argument is a file, including ones such as "-v".
        if (optionsEnded || !argument.startsWith(u'-')) {
            result.files.append(fileRowFor(argument));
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
        // A long option splits at its first '=' only: "--output=a=b" gives option "--output" and
        // value "a=b", and "--output" with no '=' keeps its value for the next argument.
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
        // The next argument is taken whatever it looks like, so "-o -v" writes to a file named
        // "-v".
        const auto takeValue = [&]() -> bool {
            if (inlineValue)
                return true;
            if (i + 1 >= arguments.size())
                return false;
            value = arguments[++i];
            return true;
        };
        // A flag has no value at all, so an inline value ("-v1", "--verbose=yes") is a usage error
        // rather than being ignored.
        const auto flag = [&](bool &target) -> bool {
            if (inlineValue)
                return false;
            target = true;
            return true;
        };

        // Help returns before the remaining arguments are looked at, so a mistake later on the
        // line is never reported.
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
            // Passing result.encoding itself means a failed lookup leaves the earlier value there,
            // although the usage error drops it anyway.
            if (!encodingByName(value, result.encoding))
                return failedUsage(QStringLiteral("unknown encoding '%1' (use one of: %2)")
                                       .arg(value, encodingNames().join(QStringLiteral(", "))));
        } else if (option == u"--memory") {
            if (!takeValue())
                return failedUsage(QStringLiteral("option '%1' needs a size").arg(option));
            const std::optional<qint64> bytes = parseMemorySize(value);
            if (!bytes)
                return failedUsage(
                    QStringLiteral("invalid memory size '%1' (such as 512M, 4G or 50%)")
                        .arg(value));
            result.memory = *bytes;
        } else if (option == u"-T" || option == u"--temporary-directory") {
            // An empty folder is refused here, while an empty output path gets through to the
            // check after the loop.
            if (!takeValue() || value.isEmpty())
                return failedUsage(QStringLiteral("option '%1' needs a folder").arg(option));
            result.temporaryDirectory = value;
        } else if (option == u"--input-encoding") {
            if (!takeValue())
                return failedUsage(
                    QStringLiteral("option '%1' needs auto or an encoding name").arg(option));
            Encoding input = Encoding::Ansi;
            // "auto" clears any encoding a previous --input-encoding set, and a named encoding
            // turns detection off again, so the last of these options decides.
            if (value.compare(u"auto", Qt::CaseInsensitive) == 0) {
                result.detectInputEncoding = true;
                result.inputEncoding.reset();
            } else if (encodingByName(value, input)) {
                result.detectInputEncoding = false;
                result.inputEncoding = input;
            } else {
                return failedUsage(
                    QStringLiteral("unknown input encoding '%1' (use auto or one of: %2)")
                        .arg(value, encodingNames().join(QStringLiteral(", "))));
            }
        } else if (option == u"--format") {
            if (!takeValue())
                return failedUsage(QStringLiteral("option '%1' needs txt or epub").arg(option));
            // Setting book explicitly, even to false, overrides the .epub extension test in
            // writesBook.
            if (value.compare(u"epub", Qt::CaseInsensitive) == 0)
                result.book = true;
            else if (value.compare(u"txt", Qt::CaseInsensitive) == 0)
                result.book = false;
            else
                return failedUsage(
                    QStringLiteral("unknown format '%1' (use txt or epub)").arg(value));
        } else if (option == u"--title" || option == u"--author") {
            if (!takeValue())
                return failedUsage(QStringLiteral("option '%1' needs a text").arg(option));
            (option == u"--title" ? result.title : result.author) = value;
        } else if (option == u"-v" || option == u"--verbose") {
            if (!flag(result.verbose))
                return failedUsage(QStringLiteral("option '%1' takes no value").arg(option));
        } else if (option == u"--files-from") {
            if (!takeValue())
                return failedUsage(QStringLiteral("option '%1' needs a list file").arg(option));
            // Lists are only recorded here; they are read by takeListedFiles, in this order.
            result.fileLists.append(value);
        } else if (option == u"--sort") {
            if (!takeValue())
                return failedUsage(QStringLiteral("option '%1' needs an order (name)").arg(option));
            // Unlike --format and the encoding names, the order name is matched with letter case,
            // so "Name" is refused.
            if (value != u"name")
                return failedUsage(QStringLiteral("unknown order '%1' (use: name)").arg(value));
            result.sortByName = true;
        } else if (option == u"-0" || option == u"--null") {
            if (!flag(result.nullSeparated))
                return failedUsage(QStringLiteral("option '%1' takes no value").arg(option));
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
            // The whole argument is quoted, so "--bogus=1" is named as given rather than as
            // "--bogus".
            return failedUsage(QStringLiteral("unknown option '%1'").arg(argument));
        }
    }
    // These checks come after the loop, so they see the last -o given and the final --format.
    if (!haveOutput)
        return failedUsage(QStringLiteral("the output path is missing (-o OUTPUT)"));
    // A trailing slash names a folder, so "out/" is refused, while "-" passes and means standard
    // output.
    if (result.output.isEmpty() || result.output.endsWith(u'/'))
        return failedUsage(QStringLiteral("the output path '%1' does not name a file")
                               .arg(messageName(result.output)));
    // writesBook is used so that both --format epub and an output ending in ".epub" count, though
    // "-" itself never ends in ".epub".
    if (result.writesBook() && result.output == u"-")
        return failedUsage(QStringLiteral("an EPUB book cannot go to standard output"));
    return result;
}

bool CommandLine::writesBook() const
{
    // An explicit --format wins; otherwise the suffix is matched without letter case, so
    // "Book.EPUB" is written as a book and "book.txt" as text.
    return book.value_or(output.endsWith(u".epub", Qt::CaseInsensitive));
}

QStringList CommandLine::namedPaths() const
{
    QStringList paths;
    // The empty string and "-" stand for "not given" or a standard stream, not a path, so they are
    // left out of the output, -T and list entries.
    for (const QString &path : QStringList{output, temporaryDirectory} + fileLists)
        if (!path.isEmpty() && path != u"-")
            paths.append(path);
    // Rows from the lists are included only once takeListedFiles has added them; before that only
    // the FILE arguments appear.
    for (const FileRow &row : files)
        paths.append(row.path());
    return paths;
}

QString CommandLine::takeListedFiles()
{
    // Reading stops at the first list that fails; rows from earlier lists and part of the failing
    // one stay in files, and the sort is skipped.
    for (const QString &list : std::as_const(fileLists)) {
        if (const int error = readList(list, nullSeparated, files)) {
            // Standard input closed (now /dev/null for writing) or opened only
            // for writing: the system's "Bad file descriptor" says too little.
            const bool standardInput = list == u"-";
            return QStringLiteral("cannot read the file list '%1': %2")
                .arg(standardInput ? QStringLiteral("standard input") : messageName(list),
                     standardInput && error == EBADF ? QStringLiteral("it is not open for reading")
                                                     : systemErrorText(error));
        }
    }
    // The sort covers every row, the FILE arguments as well as the listed names, so --sort name
    // overrides the order given on the command line.
    if (sortByName)
        sortByFileName(files, NaturalOrder());
    return {};
}

QStringList CommandLine::arguments(int argc, const char *const *argv)
{
    QStringList result;
    // argv[0] is skipped, and each argument goes through pathFromBytes so that bytes which are not
    // UTF-8 survive as a path.
    for (int i = 1; i < argc; ++i)
        result.append(pathFromBytes(argv[i]));
    return result;
}

QString CommandLine::helpText()
{
    // The English and Chinese halves describe the same options and exit statuses, so an option
    // added or changed in parse needs both halves updated to match.
    return QStringLiteral(
        "Usage: txtmerge-cli [options] -o OUTPUT FILE...\n"
        "       txtmerge-cli [options] -o OUTPUT --files-from LIST [FILE...]\n"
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
        "      --input-encoding NAME  read every file in this encoding instead, -e then\n"
        "                           naming only OUTPUT's; auto reads each file in the\n"
        "                           encoding its bytes show (a mark, UTF-8, UTF-16,\n"
        "                           the ANSI code page, or a statistical guess) and\n"
        "                           one it cannot tell in OUTPUT's encoding\n"
        "  -v, --verbose            print each file with the encoding it was read in\n"
        "                           to standard error\n"
        "      --format txt|epub    write text, or an EPUB 3 book: each file a chapter,\n"
        "                           the chapter headings in its text (第十二章 风雪,\n"
        "                           第12回, 卷三, 序章, Chapter 12) chapters under it;\n"
        "                           without it, an OUTPUT ending in .epub is a book.\n"
        "                           A book is UTF-8 (-e then says how files are read),\n"
        "                           --add-name prints each file's title as its heading,\n"
        "                           --add-blank-line does nothing and\n"
        "                           --remove-duplicates is refused\n"
        "      --title TEXT         the book's title (default: OUTPUT's name)\n"
        "      --author TEXT        the book's author (default: none)\n"
        "      --add-name           put a line with the file's name before its lines\n"
        "      --add-blank-line     put a line of five spaces after each file's lines\n"
        "      --remove-duplicates  sort the lines in the order of your language,\n"
        "                           keeping one of each group of lines that differ\n"
        "                           only in letter case or width\n"
        "      --memory SIZE        let duplicate removal hold at most SIZE in memory\n"
        "                           (512M, 4G, 50% of physical memory; default 25%;\n"
        "                           at least 1M), then sort in runs on disk\n"
        "  -T, --temporary-directory DIR\n"
        "                           put those runs in DIR (default: $TMPDIR, else\n"
        "                           OUTPUT's folder, else /tmp); they have no name\n"
        "                           and go when the program ends\n"
        "      --files-from LIST    also merge the files named in LIST, one per line,\n"
        "                           after the FILE arguments and in the order listed;\n"
        "                           a LIST of - is standard input. A CR at the end of\n"
        "                           a line is dropped (lists made on Windows); empty\n"
        "                           lines are skipped. May be given more than once\n"
        "  -0, --null               names in every LIST end with a NUL byte instead\n"
        "                           (find -print0); nothing else is dropped\n"
        "      --sort name          merge all files in the order of their names, as a\n"
        "                           reader orders chapters: numbers by value (2 before\n"
        "                           10, 第二章 before 第十章), the rest in the order of\n"
        "                           your language; names that start with 序章, 楔子,\n"
        "                           前言, Prologue or Preface come first\n"
        "  -h, --help               show this help\n"
        "      --version            show the version\n"
        "\n"
        "Files that do not exist, folders and other non-regular files are passed over,\n"
        "each named on standard error; a file that cannot be reached (no permission, a\n"
        "loop of links) fails the merge.\n"
        "At least two files must be given. Standard input is no FILE: give a file named\n"
        "- as ./-.\n"
        "Ctrl+C stops the merge and keeps the old output; a second Ctrl+C quits at once.\n"
        "Exit status: 0 merged, 1 the merge failed (or a LIST could not be read), 2\n"
        "wrong arguments, 130 stopped by Ctrl+C.\n"
        "\n"
        "用法: txtmerge-cli [选项] -o 输出文件 文件...\n"
        "      txtmerge-cli [选项] -o 输出文件 --files-from 列表 [文件...]\n"
        "按给出的顺序把文本文件合并为新文件“输出文件”。\n"
        "已有的输出文件只在新文件完整写好后才被替换: 新文件取代旧文件, 所以旧文件的\n"
        "其他硬链接仍是旧内容, 并且所在文件夹必须允许新建文件。输出文件必须是普通文件\n"
        "或尚不存在; 设备、管道 (FIFO) 和经过 /proc 的链接 (如 /dev/stdout) 会被拒绝。\n"
        "\n"
        "  -o, --output 输出文件    要写入的文件; - 表示写到标准输出\n"
        "  -e, --encoding 名称      读取所有文件和写入输出文件所用的编码:\n"
        "                           ANSI (默认)、Unicode、\"Unicode big endian\"、\n"
        "                           ASCII、UTF-8 或 UTF-7; 不区分大小写\n"
        "      --input-encoding 名称  改用此编码读取所有文件, -e 只决定输出文件的编码;\n"
        "                           auto 表示自动识别每个文件的编码 (字节顺序标记、UTF-8、\n"
        "                           UTF-16、ANSI 代码页或统计推测), 无法识别的文件按\n"
        "                           输出文件的编码读取\n"
        "  -v, --verbose            在标准错误上逐个列出文件及读取它所用的编码\n"
        "      --format txt|epub    写出文本或 EPUB 3 电子书: 每个文件一章, 文件中的\n"
        "                           章节标题 (第十二章 风雪、第12回、卷三、序章、\n"
        "                           Chapter 12) 作为其下的小节; 不给出时, 以 .epub\n"
        "                           结尾的输出文件即为电子书。电子书总是 UTF-8 (-e 只\n"
        "                           决定读取文件的编码), --add-name 把文件名作为章节\n"
        "                           标题印出, --add-blank-line 不起作用,\n"
        "                           --remove-duplicates 不可使用\n"
        "      --title 文本         电子书的书名 (默认: 输出文件名)\n"
        "      --author 文本        电子书的作者 (默认: 无)\n"
        "      --add-name           在文件内容前加注文件名\n"
        "      --add-blank-line     在每个文件内容后加空行 (五个空格)\n"
        "      --remove-duplicates  清除重复行: 按您的语言排序, 只差大小写或全角半角的行\n"
        "                           只保留一行\n"
        "      --memory 大小        清除重复行最多使用这么多内存 (512M、4G、物理内存的\n"
        "                           50%; 默认 25%; 至少 1M), 超出时在磁盘上分段排序\n"
        "  -T, --temporary-directory 文件夹\n"
        "                           分段排序的临时数据放在该文件夹 (默认: $TMPDIR,\n"
        "                           否则输出文件所在文件夹, 否则 /tmp); 这些数据没有\n"
        "                           文件名, 程序结束时即消失\n"
        "      --files-from 列表    另外合并“列表”中列出的文件, 每行一个, 按列出的顺序\n"
        "                           排在命令行给出的文件之后; 列表为 - 时读取标准输入。\n"
        "                           行尾的 CR 会被去掉 (Windows 下做的列表), 空行被跳过。\n"
        "                           可以给出多次\n"
        "  -0, --null               所有列表中的文件名以 NUL 字节结束 (find -print0),\n"
        "                           文件名不作其他删减\n"
        "      --sort name          按文件名排序后合并所有文件, 像读者排章节那样: 数字按\n"
        "                           数值 (2 在 10 前, 第二章在第十章前), 其余按您的语言\n"
        "                           排序; 以序章、楔子、前言、Prologue 或 Preface 开头的\n"
        "                           文件名排在最前\n"
        "  -h, --help               显示本帮助\n"
        "      --version            显示版本\n"
        "\n"
        "不存在的文件、文件夹和其他非普通文件会被跳过, 并逐个列在标准错误上; 无法访问的\n"
        "文件 (没有权限、符号链接循环) 会使合并失败。至少要给出两个文件。标准输入不能作为\n"
        "文件合并: 名为 - 的文件请写作 ./-。\n"
        "Ctrl+C 停止合并并保留原有输出文件; 再按一次 Ctrl+C 立即退出。\n"
        "退出状态: 0 合并成功, 1 合并失败 (或无法读取列表), 2 参数错误, 130 被 Ctrl+C 停止。\n");
}
