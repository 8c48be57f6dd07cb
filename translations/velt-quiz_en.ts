<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru">
<context>
    <name>Command</name>
    <message>
        <source>неизвестный параметр %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>после %1 нужно значение</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>неверные параметры</source>
        <translation>wrong options</translation>
    </message>
    <message>
        <source>лишний параметр «%1»</source>
        <translation>one argument too many: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>не хватает параметров</source>
        <translation>too few arguments</translation>
    </message>
    <message>
        <source>«-» здесь не читается: назовите файл</source>
        <translation>&quot;-&quot; cannot be read here: name a file</translation>
    </message>
    <message>
        <source>%1
%2
Подробнее: --help
</source>
        <translation>%1
%2
More: --help
</translation>
    </message>
</context>
<context>
    <name>ExamOptions</name>
    <message>
        <source>не прочесть %1: %2</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <source>%1 — не файл параметров экзамена: в нём %2 байт. Файл не изменён.</source>
        <translation>%1 is not an exam options file: it holds %2 bytes. The file is unchanged.</translation>
    </message>
    <message>
        <source>не прочесть %1: %2. Файл не изменён.</source>
        <translation>cannot read %1: %2. The file is unchanged.</translation>
    </message>
    <message>
        <source>exam/shuffle=%1 — не off, не questions, не answers и не both; ничего не перемешивается</source>
        <translation>exam/shuffle=%1 is none of off, questions, answers, both; nothing is shuffled</translation>
    </message>
    <message>
        <source>exam/draw=%1 — не число от 0 до 65535; задаются все вопросы</source>
        <translation>exam/draw=%1 is not a number from 0 to 65535; every question is asked</translation>
    </message>
    <message>
        <source>exam/time=%1 — не число минут от 0 до %2; время не ограничено</source>
        <translation>exam/time=%1 is not a number of minutes from 0 to %2; there is no time limit</translation>
    </message>
    <message>
        <source>exam/attempts=%1 — не число от 0 до 1000; попытки не ограничены</source>
        <translation>exam/attempts=%1 is not a number from 0 to 1000; no limit is kept</translation>
    </message>
    <message>
        <source>exam/resume=%1 — не число минут от 1 до 1440; попытка без окна ждёт 30 минут</source>
        <translation>exam/resume=%1 is not a number of minutes from 1 to 1440; an attempt without a window waits 30 minutes</translation>
    </message>
</context>
<context>
    <name>Formats</name>
    <message>
        <source>в строке вопроса %1 управляющий знак: в Aiken его не записать</source>
        <translation>question line %1 holds a control character: Aiken cannot hold it</translation>
    </message>
    <message>
        <source>у вопроса нет текста</source>
        <translation>the question has no text</translation>
    </message>
    <message>
        <source>текст вопроса начинается как вариант ответа или строка «ANSWER:»; импорт Aiken прочтёт его не так</source>
        <translation>the question&apos;s text starts like an answer or an &quot;ANSWER:&quot; line; an Aiken import would read it otherwise</translation>
    </message>
    <message>
        <source>правильный ответ %1 — не вариант с текстом</source>
        <translation>the right answer %1 is not an answer with a text</translation>
    </message>
    <message>
        <source>у вопроса один вариант ответа: платформы обучения такой вопрос не принимают</source>
        <translation>the question has a single answer: learning platforms do not take such a question</translation>
    </message>
    <message>
        <source>в ответе %1 управляющий знак: в Aiken его не записать</source>
        <translation>answer %1 holds a control character: Aiken cannot hold it</translation>
    </message>
    <message>
        <source>строка 1</source>
        <translation>line 1</translation>
    </message>
    <message>
        <source>строка 2</source>
        <translation>line 2</translation>
    </message>
    <message>
        <source>строка 3</source>
        <translation>line 3</translation>
    </message>
    <message>
        <source>строка 4</source>
        <translation>line 4</translation>
    </message>
    <message>
        <source>ответ 1</source>
        <translation>answer 1</translation>
    </message>
    <message>
        <source>ответ 2</source>
        <translation>answer 2</translation>
    </message>
    <message>
        <source>ответ 3</source>
        <translation>answer 3</translation>
    </message>
    <message>
        <source>ответ 4</source>
        <translation>answer 4</translation>
    </message>
    <message>
        <source>ответ 5</source>
        <translation>answer 5</translation>
    </message>
    <message>
        <source>вопрос %1: </source>
        <translation>question %1: </translation>
    </message>
    <message>
        <source>%1: длина %2 больше 70, читается только 70 знаков</source>
        <translation>%1: length %2 is over 70, only 70 characters are read</translation>
    </message>
    <message>
        <source>%1: управляющие знаки %2 (перевод строки, вставленный в поле?); окно опроса их не покажет, export запишет их как \x{…}</source>
        <translation>%1: control characters %2 (a line break pasted into the field?); the quiz window will not show them, export writes them as \x{…}</translation>
    </message>
    <message>
        <source>вопросов %1, а опрос считает только до %2: дальше счёт начнётся с нуля, и оценка будет неверной</source>
        <translation>%1 questions, but the quiz counts only up to %2: beyond that the count starts again from zero and the mark will be wrong</translation>
    </message>
    <message>
        <source>в конце файла %1 байт — часть записи; опрос сочтёт её вопросом и покажет «Read beyond end of file»</source>
        <translation>%1 bytes at the end of the file are part of a record; the quiz will take them for a question and show &quot;Read beyond end of file&quot;</translation>
    </message>
    <message>
        <source>правильный ответ %1: «%2»</source>
        <translation>right answer %1: &quot;%2&quot;</translation>
    </message>
    <message>
        <source>правильного ответа нет (%1)</source>
        <translation>no right answer (%1)</translation>
    </message>
    <message>
        <source>все варианты ответа пусты: ответить нельзя</source>
        <translation>every answer is empty: it cannot be answered</translation>
    </message>
    <message>
        <source>правильный ответ %1 — не от 1 до 5: правильно ответить нельзя</source>
        <translation>the right answer %1 is not from 1 to 5: it cannot be answered right</translation>
    </message>
    <message>
        <source>правильный ответ %1 — пустой вариант: правильно ответить нельзя</source>
        <translation>the right answer %1 is an empty answer: it cannot be answered right</translation>
    </message>
    <message>
        <source>в тексте больше %1 вопросов, а опрос считает только до %1: дальше счёт начнётся с нуля и оценка будет неверной (--allow-many запишет все)</source>
        <translation>the text holds more than %1 questions, but the quiz counts only up to %1: beyond that the count starts again from zero and the mark will be wrong (--allow-many writes them all)</translation>
    </message>
    <message>
        <source>это не Aiken, не GIFT и не свой текст вопросов: %1 нет ни строки «ANSWER:» («ОТВЕТ:»), ни ответов GIFT в «{…}»%2</source>
        <translation>this is not Aiken, GIFT or the native text: %1 there is neither an &quot;ANSWER:&quot; (&quot;ОТВЕТ:&quot;) line nor GIFT answers in &quot;{…}&quot;%2</translation>
    </message>
    <message>
        <source>в первых %1 строках</source>
        <translation>in the first %1 lines</translation>
    </message>
    <message>
        <source>в нём</source>
        <translation>in it</translation>
    </message>
    <message>
        <source> (это XML: выгрузите банк вопросов с платформы в формате GIFT или Aiken)</source>
        <translation> (this is XML: export the question bank from the platform as GIFT or Aiken)</translation>
    </message>
    <message>
        <source>неизвестный</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>текст</source>
        <translation>text</translation>
    </message>
    <message>
        <source>вопрос %1: %2; import его обратно не примет</source>
        <translation>question %1: %2; import will not take it back</translation>
    </message>
    <message>
        <source>вопрос %1 не записан: %2</source>
        <translation>question %1 not written: %2</translation>
    </message>
    <message>
        <source>нулевой байт \x{00} в тексте: на нём текст обрывается, и в результатах осталась бы только его часть</source>
        <translation>a zero byte \x{00} in the text: the text ends there, and the results would keep only part of it</translation>
    </message>
    <message>
        <source>; если он нужен, запишите его как \x{%1}</source>
        <translation>; if it is wanted, write it as \x{%1}</translation>
    </message>
    <message>
        <source>управляющий знак U+%1 в тексте (перевод строки, вставленный в поле?)%2</source>
        <translation>control character U+%1 in the text (a line break pasted into the field?)%2</translation>
    </message>
    <message>
        <source>знак «%1» (U+%2) нельзя сохранить в файле вопросов</source>
        <translation>the character &quot;%1&quot; (U+%2) cannot be kept in the questions file</translation>
    </message>
    <message>
        <source>строка вопроса длиной %1 знаков не помещается в четыре строки по 70 знаков (%2): по границам слов нужно строк: %3</source>
        <translation>a question line of %1 characters does not fit in four lines of 70 characters (%2): broken at words it needs lines: %3</translation>
    </message>
    <message>
        <source>вопрос не помещается в четыре строки по 70 знаков: по границам слов нужно строк: %1</source>
        <translation>the question does not fit in four lines of 70 characters: broken at words it needs lines: %1</translation>
    </message>
    <message>
        <source>ответ обрезан до 70 знаков: отрезано %1 — «%2»</source>
        <translation>answer cut to 70 characters: %1 cut off: &quot;%2&quot;</translation>
    </message>
    <message>
        <source>текст длиннее 70 знаков (%1); лишние %2 были бы отрезаны</source>
        <translation>text longer than 70 characters (%1); the %2 over would be cut off</translation>
    </message>
    <message>
        <source>строка вопроса %1: </source>
        <translation>question line %1: </translation>
    </message>
    <message>
        <source>ответ %1: </source>
        <translation>answer %1: </translation>
    </message>
    <message>
        <source>строка %1: </source>
        <translation>line %1: </translation>
    </message>
    <message>
        <source>окно опроса обрежет на экране %1 (текст шире окна на %2 пикс.)</source>
        <translation>the quiz window will cut off %1 on the screen (the text is %2 px wider than the window)</translation>
    </message>
    <message>
        <source>последний знак</source>
        <translation>the last character</translation>
    </message>
    <message>
        <source>последние знаки: %1</source>
        <translation>the last characters: %1</translation>
    </message>
    <message>
        <source>вопрос длиннее %1 знаков — GIFT ли это?</source>
        <translation>a question longer than %1 characters: is this GIFT?</translation>
    </message>
    <message>
        <source>названия вопросов «::…::» отброшены</source>
        <translation>question titles &quot;::…::&quot; dropped</translation>
    </message>
    <message>
        <source>комментарии «//» отброшены</source>
        <translation>comments &quot;//&quot; dropped</translation>
    </message>
    <message>
        <source>пометки формата [html], [markdown]… отброшены (HTML и Markdown переведены в текст)</source>
        <translation>format marks [html], [markdown]… dropped (HTML and Markdown turned into text)</translation>
    </message>
    <message>
        <source>отзывы «#…» к ответам отброшены</source>
        <translation>feedback &quot;#…&quot; on answers dropped</translation>
    </message>
    <message>
        <source>частичные баллы «%…%» отброшены</source>
        <translation>partial credits &quot;%…%&quot; dropped</translation>
    </message>
    <message>
        <source>категории «$CATEGORY:» отброшены</source>
        <translation>categories &quot;$CATEGORY:&quot; dropped</translation>
    </message>
    <message>
        <source>%1: %2, первое здесь</source>
        <translation>%1: %2, the first here</translation>
    </message>
    <message>
        <source>вопрос GIFT вида «%1» пропущен: в записи опроса только вопрос с одним правильным ответом из нескольких</source>
        <translation>GIFT question of kind &quot;%1&quot; skipped: a quiz record holds only a question with one right answer among several</translation>
    </message>
    <message>
        <source>название вопроса «::» не закрыто вторым «::»</source>
        <translation>the question title &quot;::&quot; is not closed by a second &quot;::&quot;</translation>
    </message>
    <message>
        <source>описание (текст без ответов в «{…}»)</source>
        <translation>description (text without answers in &quot;{…}&quot;)</translation>
    </message>
    <message>
        <source>ответы, открытые «{», не закрыты «}»</source>
        <translation>answers opened by &quot;{&quot; are not closed by &quot;}&quot;</translation>
    </message>
    <message>
        <source>эссе</source>
        <translation>essay</translation>
    </message>
    <message>
        <source>числовой ответ</source>
        <translation>numerical answer</translation>
    </message>
    <message>
        <source>на соответствие</source>
        <translation>matching</translation>
    </message>
    <message>
        <source>короткий ответ</source>
        <translation>short answer</translation>
    </message>
    <message>
        <source>картинка отброшена: %1</source>
        <translation>picture dropped: %1</translation>
    </message>
    <message>
        <source>несколько правильных ответов (нет ответа «=»)</source>
        <translation>several right answers (no &quot;=&quot; answer)</translation>
    </message>
    <message>
        <source>несколько правильных ответов</source>
        <translation>several right answers</translation>
    </message>
    <message>
        <source>больше пяти вариантов ответа (%1): в записи опроса их пять</source>
        <translation>more than five answers (%1): a quiz record holds five</translation>
    </message>
    <message>
        <source>пустой вариант ответа</source>
        <translation>empty answer</translation>
    </message>
    <message>
        <source>в вопросе больше четырёх строк</source>
        <translation>the question has more than four lines</translation>
    </message>
    <message>
        <source>у вопроса один вариант ответа: в GIFT это вопрос с коротким ответом</source>
        <translation>the question has a single answer: in GIFT that is a short-answer question</translation>
    </message>
    <message>
        <source>управляющий знак в тексте: в GIFT его не записать</source>
        <translation>a control character in the text: GIFT cannot hold it</translation>
    </message>
    <message>
        <source>текст вопроса начинается как служебная строка GIFT; импорт прочтёт его не так</source>
        <translation>the question&apos;s text starts like a GIFT directive; an import would read it otherwise</translation>
    </message>
    <message>
        <source>похоже на UTF-16 без метки порядка байтов (BOM): назовите кодировку, --encoding UTF-16LE или UTF-16BE</source>
        <translation>looks like UTF-16 without a byte order mark (BOM): name the encoding, --encoding UTF-16LE or UTF-16BE</translation>
    </message>
    <message>
        <source>в тексте нулевые байты: это не текст с вопросами (файл вопросов переводит в текст команда export)</source>
        <translation>zero bytes in the text: this is no text of questions (the export command turns a questions file into text)</translation>
    </message>
    <message>
        <source>строка длиннее %1 байт: это не текст с вопросами</source>
        <translation>a line longer than %1 bytes: this is no text of questions</translation>
    </message>
    <message>
        <source>по метке BOM</source>
        <translation>by its BOM</translation>
    </message>
    <message>
        <source>определено по тексту</source>
        <translation>guessed from the text</translation>
    </message>
    <message>
        <source>названо</source>
        <translation>as named</translation>
    </message>
    <message>
        <source>байт %1 строки (%2) не бывает в UTF-8, а текст прочитан как UTF-8 (%3); другую кодировку назовите: --encoding</source>
        <translation>byte %1 of the line (%2) does not occur in UTF-8, yet the text is read as UTF-8 (%3); name another encoding: --encoding</translation>
    </message>
    <message>
        <source>строка похожа на UTF-8, а текст прочитан как %1 (%2); назовите кодировку: --encoding</source>
        <translation>the line looks like UTF-8, yet the text is read as %1 (%2); name the encoding: --encoding</translation>
    </message>
    <message>
        <source>строка длиннее %1 знаков: это не текст с вопросами</source>
        <translation>a line longer than %1 characters: this is no text of questions</translation>
    </message>
    <message>
        <source>неверная последовательность UTF-16 (%1)</source>
        <translation>invalid UTF-16 sequence (%1)</translation>
    </message>
    <message>
        <source>картинка в самом тексте</source>
        <translation>a picture inside the text</translation>
    </message>
    <message>
        <source>без имени</source>
        <translation>unnamed</translation>
    </message>
    <message>
        <source>вопрос начинается с варианта ответа — нет текста вопроса (строку вопроса, похожую на вариант, начните с «\»)</source>
        <translation>the question starts with an answer, without a question text (start a question line that looks like an answer with &quot;\&quot;)</translation>
    </message>
    <message>
        <source>после пятого варианта ожидалась строка «ANSWER:»</source>
        <translation>an &quot;ANSWER:&quot; line was expected after the fifth answer</translation>
    </message>
    <message>
        <source>ожидался вариант ответа %1) или строка «ANSWER:»</source>
        <translation>answer %1) or an &quot;ANSWER:&quot; line was expected</translation>
    </message>
    <message>
        <source>больше пяти вариантов ответа</source>
        <translation>more than five answers</translation>
    </message>
    <message>
        <source>строка «ANSWER:» без вопроса: перед ней нет ни текста вопроса, ни вариантов ответа</source>
        <translation>an &quot;ANSWER:&quot; line without a question: neither a question text nor answers come before it</translation>
    </message>
    <message>
        <source>у вопроса нет ни одного варианта ответа</source>
        <translation>the question has no answer at all</translation>
    </message>
    <message>
        <source>у вопроса нет вариантов ответа и строки «ANSWER:»</source>
        <translation>the question has no answers and no &quot;ANSWER:&quot; line</translation>
    </message>
    <message>
        <source>у вопроса нет строки с правильным ответом «ANSWER:»</source>
        <translation>the question has no &quot;ANSWER:&quot; line with the right answer</translation>
    </message>
    <message>
        <source>правильный ответ «%1» — не буква и не номер от 1 до 5</source>
        <translation>the right answer &quot;%1&quot; is neither a letter nor a number from 1 to 5</translation>
    </message>
    <message>
        <source>правильный ответ «%1» называет вариант, которого у вопроса нет (вариантов: %2)</source>
        <translation>the right answer &quot;%1&quot; names an answer the question does not have (answers: %2)</translation>
    </message>
    <message>
        <source>в строке «ANSWER:» не назван правильный ответ</source>
        <translation>the &quot;ANSWER:&quot; line names no right answer</translation>
    </message>
    <message>
        <source>правильный ответ «%1» можно прочесть как разные варианты</source>
        <translation>the right answer &quot;%1&quot; can be read as different answers</translation>
    </message>
    <message>
        <source>правильный ответ «%1» не совпадает ни с одной меткой вариантов этого вопроса (%2–%3)</source>
        <translation>the right answer &quot;%1&quot; matches no answer label of this question (%2–%3)</translation>
    </message>
    <message>
        <source>правильный ответ «%1» называет пустой вариант: правильно ответить будет нельзя</source>
        <translation>the right answer &quot;%1&quot; names an empty answer: it could not be answered right</translation>
    </message>
    <message>
        <source>у вопроса один вариант ответа: выбирать не из чего, и платформы обучения такой вопрос не принимают</source>
        <translation>the question has a single answer: there is nothing to choose from, and learning platforms do not take such a question</translation>
    </message>
    <message>
        <source>знаков, которых нет в windows-1251, заменено: %1; первый здесь</source>
        <translation>signs that windows-1251 lacks, replaced: %1; the first here</translation>
    </message>
    <message>
        <source>%1: нулевой байт, записан как \x{00}</source>
        <translation>%1: a zero byte, written as \x{00}</translation>
    </message>
</context>
<context>
    <name>LayeredSettings</name>
    <message>
        <source>%1: файл настроек %2 не прочитан: %3</source>
        <translation>%1: the settings file %2 was not read: %3</translation>
    </message>
</context>
<context>
    <name>OsErrors</name>
    <message>
        <source>нет такого файла или папки (No such file or directory)</source>
        <translation>No such file or directory</translation>
    </message>
    <message>
        <source>часть пути — не папка (Not a directory)</source>
        <translation>part of the path is not a folder (Not a directory)</translation>
    </message>
    <message>
        <source>нет прав (Permission denied)</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>диск только для чтения (Read-only file system)</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <source>это папка (Is a directory)</source>
        <translation>Is a directory</translation>
    </message>
    <message>
        <source>не хватает памяти (Out of memory)</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <source>диск заполнен (Disk full)</source>
        <translation>Disk full</translation>
    </message>
    <message>
        <source>файл больше, чем позволено (File too large)</source>
        <translation>File too large</translation>
    </message>
    <message>
        <source>сбой диска (Input/output error)</source>
        <translation>disk failure (Input/output error)</translation>
    </message>
    <message>
        <source>исчерпана дисковая квота (Disk quota exceeded)</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <source>ошибка системы (%1)</source>
        <translation>system error (%1)</translation>
    </message>
    <message>
        <source>ошибка системы %1</source>
        <translation>system error %1</translation>
    </message>
</context>
<context>
    <name>PasswordCheck</name>
    <message>
        <source>Не запускается библиотека паролей (libsodium)</source>
        <translation>The password library (libsodium) does not start</translation>
    </message>
    <message>
        <source>Не удаётся записать %1: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>пароль пуст</source>
        <translation>the password is empty</translation>
    </message>
    <message>
        <source>пароль — не текст в UTF-8</source>
        <translation>the password is no UTF-8 text</translation>
    </message>
    <message>
        <source>в пароле управляющий знак U+%1, его не набрать в окне пароля</source>
        <translation>the password holds control character U+%1, which cannot be typed in the password window</translation>
    </message>
    <message>
        <source>пароль длиннее %1 знаков</source>
        <translation>the password is longer than %1 characters</translation>
    </message>
    <message>
        <source>Не хватает памяти, чтобы вычислить хеш пароля</source>
        <translation>Not enough memory to compute the password&apos;s hash</translation>
    </message>
    <message>
        <source>Не запускается библиотека паролей (%1): %2</source>
        <translation>The password library (%1) does not start: %2</translation>
    </message>
</context>
<context>
    <name>QuestionFiles</name>
    <message>
        <source>размер %1 байт — не целое число вопросов</source>
        <translation>a size of %1 bytes is not a whole number of questions</translation>
    </message>
    <message>
        <source>размер %1 байт больше, чем у любого теста</source>
        <translation>a size of %1 bytes is larger than any test&apos;s</translation>
    </message>
    <message>
        <source>символическая ссылка</source>
        <translation>symbolic link</translation>
    </message>
    <message>
        <source>папка</source>
        <translation>folder</translation>
    </message>
    <message>
        <source>канал</source>
        <translation>pipe</translation>
    </message>
    <message>
        <source>устройство</source>
        <translation>device</translation>
    </message>
    <message>
        <source>сокет</source>
        <translation>socket</translation>
    </message>
    <message>
        <source>не обычный файл</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>устройство или терминал</source>
        <translation>device or terminal</translation>
    </message>
    <message>
        <source>дисковое устройство</source>
        <translation>disk device</translation>
    </message>
    <message>
        <source>%1 — %2, а читать можно только обычный файл или канал</source>
        <translation>%1 is a %2, but only a regular file or a pipe can be read</translation>
    </message>
    <message>
        <source>стандартный ввод</source>
        <translation>standard input</translation>
    </message>
    <message>
        <source>Тест %1 изменён на диске после того, как был открыт (другим учителем или импортом); ничего не записано.</source>
        <translation>The test %1 was changed on disk after it was opened (by another teacher or an import); nothing was written.</translation>
    </message>
    <message>
        <source>Тест %1 нельзя прочесть: %2.</source>
        <translation>The test %1 cannot be read: %2.</translation>
    </message>
    <message>
        <source>Теста %1 нет, а создать его в этой папке нельзя: %2.</source>
        <translation>The test %1 does not exist, and it cannot be created in this folder: %2.</translation>
    </message>
    <message>
        <source>Только просмотр: менять этот тест может его владелец или учитель из группы, которой он дан (%1).</source>
        <translation>View only: this test may be changed by its owner or by a teacher of the group it is given to (%1).</translation>
    </message>
    <message>
        <source>Только просмотр: в папку теста %1 нельзя записать новую версию (%2).</source>
        <translation>View only: a new version cannot be written to the folder of the test %1 (%2).</translation>
    </message>
    <message>
        <source>нет правильного ответа (%1 — не от 1 до 5)</source>
        <translation>no right answer (%1 is not from 1 to 5)</translation>
    </message>
    <message>
        <source>правильный ответ %1 пуст</source>
        <translation>the right answer %1 is empty</translation>
    </message>
    <message>
        <source>ответы %1 и %2 одинаковы</source>
        <translation>answers %1 and %2 are the same</translation>
    </message>
    <message>
        <source>%1 и %2 — один и тот же файл: запись уничтожила бы то, что читается</source>
        <translation>%1 and %2 are the same file: writing would destroy what is being read</translation>
    </message>
    <message>
        <source>файл вопросов %1 открыт в редакторе вопросов; закройте редактор и повторите. Файл не изменён.</source>
        <translation>the questions file %1 is open in the question editor; close the editor and try again. The file is unchanged.</translation>
    </message>
    <message>
        <source>файл %1 сейчас заменяет другая команда; дождитесь её конца и повторите. Файл не изменён.</source>
        <translation>another command is replacing the file %1 now; wait for it to end and try again. The file is unchanged.</translation>
    </message>
    <message>
        <source>файл %1 занят другой программой, которая не даёт его менять. Файл не изменён.</source>
        <translation>the file %1 is held by another program, which does not let it be changed. The file is unchanged.</translation>
    </message>
    <message>
        <source>%1 не заменён: новому файлу нельзя дать %2: %3. Его заменит владелец файла или участник группы, которой файл разрешает запись.</source>
        <translation>%1 not replaced: the new file cannot be given %2: %3. The file&apos;s owner or a member of the group the file lets write can replace it.</translation>
    </message>
    <message>
        <source>не записать %1</source>
        <translation>cannot write %1</translation>
    </message>
    <message>
        <source>владельца и группу прежнего (%1:%2)</source>
        <translation>the old file&apos;s owner and group (%1:%2)</translation>
    </message>
    <message>
        <source>права прежнего (%1)</source>
        <translation>the old file&apos;s permissions (%1)</translation>
    </message>
    <message>
        <source>атрибуты прежнего (у нового лишний %1)</source>
        <translation>the old file&apos;s attributes (the new one has %1 besides)</translation>
    </message>
    <message>
        <source>атрибут прежнего %1</source>
        <translation>the old file&apos;s attribute %1</translation>
    </message>
    <message>
        <source>%1 — не обычный файл: файл блокировки писателей не открыть, %2 не заменён. Удалите его.</source>
        <translation>%1 is not a regular file: the writers&apos; lock file cannot be opened, %2 is not replaced. Remove it.</translation>
    </message>
    <message>
        <source>файл %1 всё время меняется другой программой. Файл не изменён.</source>
        <translation>another program keeps changing the file %1. The file is unchanged.</translation>
    </message>
    <message>
        <source>%1 — символическая ссылка (на %2) в папке, куда могут писать и другие; по такой ссылке ничего не заменяется, ведь её мог подложить любой из них. Поставьте на её место сам файл. Файл не изменён.</source>
        <translation>%1 is a symbolic link (to %2) in a folder others may write too; nothing is replaced through such a link, since any of them could have planted it. Put the file itself in its place. The file is unchanged.</translation>
    </message>
    <message>
        <source>не открыть %1</source>
        <translation>cannot open %1</translation>
    </message>
    <message>
        <source>%1 — не обычный файл (%2): его не заменить файлом</source>
        <translation>%1 is not a regular file (%2): it cannot be replaced by a file</translation>
    </message>
    <message>
        <source>не создать новый файл в папке %1</source>
        <translation>cannot create a new file in the folder %1</translation>
    </message>
    <message>
        <source>%1 — не обычный файл: файл блокировки писателей не открыть. Удалите его.</source>
        <translation>%1 is not a regular file: the writers&apos; lock file cannot be opened. Remove it.</translation>
    </message>
    <message>
        <source>Тест %1 нельзя прочесть: нет доступа к папке %2 (%3).</source>
        <translation>The test %1 cannot be read: no access to the folder %2 (%3).</translation>
    </message>
</context>
<context>
    <name>Results</name>
    <message>
        <source>не создать временную папку для таблицы: %1</source>
        <translation>cannot create a temporary folder for the spreadsheet: %1</translation>
    </message>
    <message>
        <source>не начать таблицу %1</source>
        <translation>cannot start the spreadsheet %1</translation>
    </message>
    <message>
        <source>таблица: %1: %2</source>
        <translation>spreadsheet: %1: %2</translation>
    </message>
    <message>
        <source>не хватает памяти</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>results/store=%1 — не sqlite, не postgresql и не off; результаты пойдут в sqlite</source>
        <translation>results/store=%1 is not sqlite, postgresql or off; using sqlite</translation>
    </message>
    <message>
        <source>в results/connection есть пароль, и он не используется: храните его в файле паролей libpq или входите так, как проверяет сам сервер</source>
        <translation>results/connection holds a password, which is ignored: keep it in a libpq password file or use the server&apos;s own authentication</translation>
    </message>
    <message>
        <source>results/connection не прочитать: %1</source>
        <translation>results/connection cannot be read: %1</translation>
    </message>
    <message>
        <source>results/store=postgresql, а годной results/connection нет; попытки ждут в %1</source>
        <translation>results/store=postgresql without a usable results/connection; attempts wait in %1</translation>
    </message>
    <message>
        <source>Не загрузить %1: %2</source>
        <translation>Cannot load %1: %2</translation>
    </message>
    <message>
        <source>Нет %1 в библиотеке базы данных</source>
        <translation>Cannot find %1 in a database library</translation>
    </message>
    <message>
        <source>чтение попыток: %1</source>
        <translation>reading attempts: %1</translation>
    </message>
    <message>
        <source>подключение к SQLite не открыто</source>
        <translation>the SQLite connection is not open</translation>
    </message>
    <message>
        <source>не создать папку %1</source>
        <translation>cannot create the folder %1</translation>
    </message>
    <message>
        <source>в Qt SQL нет драйвера SQLite (пакет Debian libqt6sql6-sqlite)</source>
        <translation>Qt SQL has no SQLite driver (Debian package libqt6sql6-sqlite)</translation>
    </message>
    <message>
        <source>не открыть %1: %2</source>
        <translation>cannot open %1: %2</translation>
    </message>
    <message>
        <source>не прочитать версию схемы %1</source>
        <translation>cannot read the schema version of %1</translation>
    </message>
    <message>
        <source>%1 записан более новой версией программы (схема %2)</source>
        <translation>%1 was written by a newer version of the program (schema %2)</translation>
    </message>
    <message>
        <source>не сосчитать попытки в %1</source>
        <translation>cannot count attempts in %1</translation>
    </message>
    <message>
        <source>не отложить повреждённый %1</source>
        <translation>cannot move the damaged %1 aside</translation>
    </message>
    <message>
        <source>%1 был повреждён (%2); он отложен в %3, начат новый</source>
        <translation>%1 was damaged (%2); it was moved aside to %3 and a fresh one started</translation>
    </message>
    <message>
        <source>сервер результатов не принял попытку %1: %2</source>
        <translation>the results server refused attempt %1: %2</translation>
    </message>
    <message>
        <source>не создать сигнал остановки отправителя: %1</source>
        <translation>cannot make the sender&apos;s stop signal: %1</translation>
    </message>
    <message>
        <source>строку подключения не прочитать: %1</source>
        <translation>the connection string cannot be read: %1</translation>
    </message>
    <message>
        <source>не выполнено после прежнего сбоя</source>
        <translation>not run after an earlier failure</translation>
    </message>
    <message>
        <source>сервер результатов недоступен: не хватает памяти</source>
        <translation>cannot reach the results server: out of memory</translation>
    </message>
    <message>
        <source>сервер результатов недоступен</source>
        <translation>cannot reach the results server</translation>
    </message>
    <message>
        <source>подключение к серверу результатов</source>
        <translation>the results server connection</translation>
    </message>
    <message>
        <source>подготовка запросов</source>
        <translation>preparing the statements</translation>
    </message>
    <message>
        <source>сервер результатов: %1</source>
        <translation>the results server: %1</translation>
    </message>
    <message>
        <source>ответы сервера результатов сбились</source>
        <translation>the results server&apos;s answers are out of step</translation>
    </message>
    <message>
        <source>программа закрывается, а сервер результатов ещё не ответил</source>
        <translation>the program is ending before the results server answered</translation>
    </message>
    <message>
        <source>сервер результатов не ответил вовремя</source>
        <translation>the results server did not answer in time</translation>
    </message>
    <message>
        <source>ожидание сервера результатов: %1</source>
        <translation>waiting for the results server: %1</translation>
    </message>
    <message>
        <source>отправка на сервер результатов</source>
        <translation>sending to the results server</translation>
    </message>
    <message>
        <source>сервер результатов</source>
        <translation>the results server</translation>
    </message>
    <message>
        <source>сервер результатов%1: %2</source>
        <translation>the results server%1: %2</translation>
    </message>
    <message>
        <source>сервер результатов не завершил запись: %1</source>
        <translation>the results server did not commit: %1</translation>
    </message>
    <message>
        <source>подключение к серверу результатов не открыто</source>
        <translation>the results server connection is not open</translation>
    </message>
    <message>
        <source>в Qt SQL нет драйвера PostgreSQL (пакет Debian libqt6sql6-psql)</source>
        <translation>Qt SQL has no PostgreSQL driver (Debian package libqt6sql6-psql)</translation>
    </message>
    <message>
        <source>сервер результатов недоступен: %1</source>
        <translation>cannot reach the results server: %1</translation>
    </message>
    <message>
        <source>не сосчитать попытки на сервере результатов</source>
        <translation>cannot count the attempts on the results server</translation>
    </message>
    <message>
        <source>эта база не ищет строки по ключу</source>
        <translation>this database does not look rows up by key</translation>
    </message>
    <message>
        <source>в поле попытки %1 знак NUL, его сервер не сохранит</source>
        <translation>the attempt&apos;s %1 holds a NUL character, which the server cannot store</translation>
    </message>
    <message>
        <source>в вопросе %1 попытки знак NUL, его сервер не сохранит</source>
        <translation>question %1 of the attempt holds a NUL character, which the server cannot store</translation>
    </message>
    <message>
        <source>Ученик</source>
        <translation>Pupil</translation>
    </message>
    <message>
        <source>Компьютер</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>Задано</source>
        <translation>Asked</translation>
    </message>
    <message>
        <source>Верно</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Оценка</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>не закончена</source>
        <translation>not finished</translation>
    </message>
    <message>
        <source>не проверено</source>
        <translation>not checked</translation>
    </message>
    <message>
        <source>время вышло</source>
        <translation>time ran out</translation>
    </message>
    <message>
        <source>%1, время вышло</source>
        <translation>%1, time ran out</translation>
    </message>
    <message>
        <source>%1; время вышло</source>
        <translation>%1; time ran out</translation>
    </message>
    <message>
        <source>%1 (введено имя: %2)</source>
        <translation>%1 (typed name: %2)</translation>
    </message>
</context>
<context>
    <name>Version</name>
    <message>
        <source>Лицензия GPLv3+: GNU GPL версии 3 или более поздней &lt;https://www.gnu.org/licenses/gpl.html&gt;.
Это свободная программа: её можно изменять и распространять.
Нет никаких гарантий в пределах, допускаемых законом.
</source>
        <translation>License GPLv3+: GNU GPL version 3 or later &lt;https://www.gnu.org/licenses/gpl.html&gt;.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
</translation>
    </message>
</context>
<context>
    <name>quiz-judge</name>
    <message>
        <source>не слушать %1: %2</source>
        <translation>cannot listen on %1: %2</translation>
    </message>
    <message>
        <source>не открыть %1 всем пользователям</source>
        <translation>cannot open %1 to every user</translation>
    </message>
    <message>
        <source>не обслужить сокет, переданный systemd: %1</source>
        <translation>cannot serve the socket systemd passed: %1</translation>
    </message>
    <message>
        <source>quiz-judge: --idle-timeout — число секунд от 1 до 86400
</source>
        <translation>quiz-judge: --idle-timeout takes seconds, 1 to 86400
</translation>
    </message>
    <message>
        <source>quiz-judge: настройки: %1
</source>
        <translation>quiz-judge: settings: %1
</translation>
    </message>
    <message>
        <source>systemd передал сокетов: %1, а служба обслуживает один</source>
        <translation>systemd passed %1 sockets; the judge serves one</translation>
    </message>
    <message>
        <source>нет сокета: запустите службу через systemd или с --listen ПУТЬ</source>
        <translation>no socket: start it through systemd or with --listen PATH</translation>
    </message>
    <message>
        <source>не настроить сигнал остановки</source>
        <translation>cannot set up the stop signal</translation>
    </message>
    <message>
        <source>Использование: quiz-judge [--listen ПУТЬ] [--store ФАЙЛ] [--idle-timeout СЕКУНДЫ] [--connections N]
Служба проверки ответов: одна читает файл вопросов и записывает результаты; окна опроса
учеников спрашивают её через сокет. Обычно её запускает systemd (velt-quiz-judge.socket).

  --listen ПУТЬ           слушать сокет по этому пути (к нему может подключиться каждый)
  --store ФАЙЛ            база SQLite с попытками (по умолчанию $STATE_DIRECTORY/results.sqlite
                          или /var/lib/velt-quiz/judge/results.sqlite)
  --idle-timeout СЕКУНДЫ  закрывать молчащие соединения вне опроса (по умолчанию 60)
  --connections N         не больше N соединений всего (по умолчанию 2000)
</source>
        <translation>Usage: quiz-judge [--listen PATH] [--store FILE] [--idle-timeout SECONDS] [--connections N]
The answer-checking service: it alone reads the questions file and records the results; the
pupils&apos; quiz windows ask it over a socket. systemd usually starts it (velt-quiz-judge.socket).

  --listen PATH           listen on a socket at this path (anyone may connect to it)
  --store FILE            the SQLite database of attempts (by default $STATE_DIRECTORY/results.sqlite
                          or /var/lib/velt-quiz/judge/results.sqlite)
  --idle-timeout SECONDS  close silent connections outside a quiz (by default 60)
  --connections N         at most N connections in all (by default 2000)
</translation>
    </message>
    <message>
        <source>quiz-judge: --connections — число от 1 до 100000
</source>
        <translation>quiz-judge: --connections is a number from 1 to 100000
</translation>
    </message>
</context>
<context>
    <name>quiz-password</name>
    <message>
        <source>Использование: quiz-password [--random | --is-set | --help | --version]
Задаёт пароль, который открывает редактор вопросов программы Quiz.

  (без параметров)  прочитать новый пароль: с терминала дважды, без показа
                    на экране; иначе одну строку со стандартного ввода
  --random          задать случайную парольную фразу (четыре группы букв)
                    и один раз показать её
  --is-set          код выхода 0, если пароль задан, 1, если нет
  --help            показать эту справку
  --version         показать версию

Пароль — текст в UTF-8, который можно набрать в окне пароля: не пустой, без
управляющих знаков, не длиннее %1 знаков. Сохраняется только хеш пароля
с солью (Argon2id), в отдельном файле %2 (права 0644);
записать его может только администратор. Файлы настроек не меняются.

Код выхода: 0 — готово; 1 — пароль отвергнут или не записан (для --is-set:
пароль не задан); 2 — неверные параметры.
</source>
        <translation>Usage: quiz-password [--random | --is-set | --help | --version]
Sets the password that opens the question editor of the program Quiz.

  (no option)       read a new password: twice from the terminal, not shown
                    on the screen; otherwise one line from standard input
  --random          set a random passphrase (four groups of letters)
                    and show it once
  --is-set          exit code 0 when a password is set, 1 when not
  --help            show this help
  --version         show the version

The password is UTF-8 text that can be typed in the password window: not empty,
without control characters, at most %1 characters. Only a salted hash of it
(Argon2id) is kept, in a file of its own, %2 (mode 0644);
only the administrator can write it. No settings file is changed.

Exit code: 0 done; 1 the password was refused or not written (for --is-set:
no password is set); 2 wrong options.
</translation>
    </message>
    <message>
        <source>quiz-password: %1; ничего не изменено
</source>
        <translation>quiz-password: %1; nothing was changed
</translation>
    </message>
    <message>
        <source>Новый пароль: </source>
        <translation>New password: </translation>
    </message>
    <message>
        <source>Ещё раз: </source>
        <translation>Again: </translation>
    </message>
    <message>
        <source>два пароля не совпадают</source>
        <translation>the two passwords differ</translation>
    </message>
    <message>
        <source>пароль длиннее %1 знаков</source>
        <translation>the password is longer than %1 characters</translation>
    </message>
    <message>
        <source>Пароль задан (%1).
</source>
        <translation>Password set (%1).
</translation>
    </message>
</context>
<context>
    <name>quiz-questions</name>
    <message>
        <source>Использование: quiz-questions backups [ФАЙЛ]
Показывает копии файла вопросов (по умолчанию tovi.rec из папки вопросов), которые
редактор вопросов сохраняет, прежде чем очистить файл: ФАЙЛ.1 — самая новая, затем
ФАЙЛ.2 и так далее, не больше 9. Копию возвращает команда restore.
</source>
        <translation>Usage: quiz-questions backups [FILE]
Lists the copies of the questions file (by default tovi.rec in the questions folder) that
the question editor keeps before it empties the file: FILE.1 is the newest, then
FILE.2 and so on, 9 at most. The restore command brings a copy back.
</translation>
    </message>
    <message>
        <source>Использование: quiz-questions restore НОМЕР [ФАЙЛ]
Возвращает в файл вопросов (по умолчанию tovi.rec из папки вопросов) копию с этим
номером (его показывает команда backups), байт в байт. Файл заменяется только целиком;
его владелец, группа и права остаются прежними. Непустое текущее содержимое, если оно
не совпадает с копией, само сохраняется как новая копия ФАЙЛ.1, так что и его можно вернуть.
Пока файл открыт в редакторе вопросов, восстановить его нельзя.
</source>
        <translation>Usage: quiz-questions restore NUMBER [FILE]
Puts the copy with this number (the backups command shows it) back into the questions
file (by default tovi.rec in the questions folder), byte for byte. The file is only replaced
whole; its owner, group and permissions stay as they were. Non-empty current contents that
differ from the copy are kept as a new copy FILE.1 themselves, so they can be brought back too.
While the file is open in the question editor, it cannot be restored.
</translation>
    </message>
    <message>
        <source>вопросов: %1</source>
        <translation>questions: %1</translation>
    </message>
    <message>
        <source>, и ещё %1 байт — часть записи</source>
        <translation>, and %1 more bytes, part of a record</translation>
    </message>
    <message>
        <source>Копий файла %1 нет.
</source>
        <translation>There are no copies of the file %1.
</translation>
    </message>
    <message>
        <source>Копии файла %1, самая новая первой:
</source>
        <translation>Copies of the file %1, the newest first:
</translation>
    </message>
    <message>
        <source>не копия: %1</source>
        <translation>not a copy: %1</translation>
    </message>
    <message>
        <source>Вернуть копию: quiz-questions restore НОМЕР%1
</source>
        <translation>To bring a copy back: quiz-questions restore NUMBER%1
</translation>
    </message>
    <message>
        <source>quiz-questions: restore: номер копии — число от 1 до %1, а не «%2»
</source>
        <translation>quiz-questions: restore: a copy&apos;s number is a number from 1 to %1, not &quot;%2&quot;
</translation>
    </message>
    <message>
        <source>quiz-questions: %1 — не копия (%2); файл не изменён. Список копий: quiz-questions backups
</source>
        <translation>quiz-questions: %1 is not a copy (%2); the file is unchanged. The list of copies: quiz-questions backups
</translation>
    </message>
    <message>
        <source>quiz-questions: не прочесть %1: %2. Файл не изменён.
</source>
        <translation>quiz-questions: cannot read %1: %2. The file is unchanged.
</translation>
    </message>
    <message>
        <source>quiz-questions: %1 растёт, пока читается, — не копия. Файл не изменён.
</source>
        <translation>quiz-questions: %1 grows while it is read, so it is not a copy. The file is unchanged.
</translation>
    </message>
    <message>
        <source>quiz-questions: не сохранить копию нынешнего %1: %2. Файл не изменён.
</source>
        <translation>quiz-questions: cannot keep a copy of the current %1: %2. The file is unchanged.
</translation>
    </message>
    <message>
        <source>Файл %1 восстановлен из копии %2 (%3).
</source>
        <translation>The file %1 is restored from copy %2 (%3).
</translation>
    </message>
    <message>
        <source>Прежнее содержимое сохранено как копия 1; остальные копии сдвинулись на один номер.
</source>
        <translation>The former contents are kept as copy 1; the other copies moved up one number.
</translation>
    </message>
    <message>
        <source>Использование: quiz-questions КОМАНДА [ПАРАМЕТРЫ]
Вопросы опроса в виде текста.

  import ТЕКСТ [-o ФАЙЛ] [...]      текст (свой, Aiken или GIFT) -&gt; файл вопросов
  export [ФАЙЛ] [-o ТЕКСТ] [--aiken] файл вопросов -&gt; текст (UTF-8)
  check [ФАЙЛ]                      что встретит опрос в файле вопросов
  backups, restore                  копии, которые редактор сохраняет перед очисткой

Файл вопросов по умолчанию — tovi.rec в папке вопросов установки.
quiz-questions КОМАНДА --help рассказывает о каждой.
</source>
        <translation>Usage: quiz-questions COMMAND [OPTIONS]
The quiz&apos;s questions as text.

  import TEXT [-o FILE] [...]       text (native, Aiken or GIFT) -&gt; questions file
  export [FILE] [-o TEXT] [--aiken] questions file -&gt; text (UTF-8)
  check [FILE]                      what the quiz will meet in a questions file
  backups, restore                  the copies the editor keeps before it empties a file

The questions file is by default tovi.rec in the installation&apos;s questions folder.
quiz-questions COMMAND --help tells about each.
</translation>
    </message>
    <message>
        <source>Использование: quiz-questions import ТЕКСТ [-o ФАЙЛ] [--skip-bad] [--allow-cut]
                                     [--encoding КОДИРОВКА] [--format text|aiken|gift]
Переводит текст с вопросами в файл вопросов (по умолчанию tovi.rec). ТЕКСТ &quot;-&quot; —
стандартный ввод; читается обычный файл или канал.

Свой текст и Aiken — вопрос, варианты, строка с правильным ответом:
  Сколько будет 2 + 2?        до четырёх строк вопроса; длинная строка переносится
  A) 3                        варианты: A-E, А-Д или 1-5, затем &quot;)&quot; или &quot;.&quot;
  B) 4
  ANSWER: B                   или &quot;ОТВЕТ:&quot;, метка варианта или номер
Строка с ответом заканчивает вопрос; пустые строки не нужны, но и не мешают.
Похожие латинские и русские буквы (A/А, B/В, C/С, E/Е) — одна и та же метка.
Строка вопроса, начинающаяся с &quot;\&quot;, теряет этот знак: &quot;\&quot; — пустая строка вопроса.
\x{HH} — байт HH файла вопросов (управляющий знак, пробел в начале или конце).
GIFT: вопросы с одним правильным ответом (=) среди неправильных (~); вопросы других
видов пропускаются, названия, комментарии и отзывы отбрасываются.
Кодировка (UTF-8, UTF-16 с меткой BOM, windows-1251, KOI8-R, CP866) и вид текста
определяются сами; концы строк LF, CRLF или CR.

Без --skip-bad при любой ошибке ничего не записывается; файл заменяется только
целиком и только когда записан хотя бы один вопрос. Прежний тест остаётся копией 1
(quiz-questions backups), и quiz-questions restore 1 возвращает его.
  --skip-bad     записать хорошие вопросы, а о плохих сообщить
  --allow-cut    сохранить первые 70 знаков слишком длинного ответа, а не отказать
  --allow-many   записать больше 65 535 вопросов (опрос считает только до 65 535)
  --encoding     кодировка текста: UTF-8, UTF-16LE, UTF-16BE, windows-1251, KOI8-R, CP866
  --format       вид текста: text (свой и Aiken) или gift
</source>
        <translation>Usage: quiz-questions import TEXT [-o FILE] [--skip-bad] [--allow-cut]
                                   [--encoding ENCODING] [--format text|aiken|gift]
Turns a text of questions into a questions file (by default tovi.rec). TEXT &quot;-&quot; is
standard input; a regular file or a pipe is read.

Native text and Aiken: a question, its answers, a line with the right answer:
  What is 2 + 2?              up to four question lines; a long line is wrapped
  A) 3                        answers: A-E, А-Д or 1-5, then &quot;)&quot; or &quot;.&quot;
  B) 4
  ANSWER: B                   or &quot;ОТВЕТ:&quot;, an answer&apos;s label or number
The answer line ends the question; blank lines are not needed, nor do they hurt.
Latin and Russian letters that look alike (A/А, B/В, C/С, E/Е) are the same label.
A question line that starts with &quot;\&quot; loses that sign: &quot;\&quot; is an empty question line.
\x{HH} is the byte HH of the questions file (a control character, a space at either end).
GIFT: questions with one right answer (=) among wrong ones (~); questions of other
kinds are skipped, titles, comments and feedback are dropped.
The encoding (UTF-8, UTF-16 with a BOM, windows-1251, KOI8-R, CP866) and the form of
the text are found by themselves; line ends LF, CRLF or CR.

Without --skip-bad nothing is written on any error; the file is only replaced whole
and only when at least one question is written. The former test stays as copy 1
(quiz-questions backups), and quiz-questions restore 1 brings it back.
  --skip-bad     write the good questions and report the bad ones
  --allow-cut    keep the first 70 characters of a too long answer rather than refuse
  --allow-many   write more than 65,535 questions (the quiz counts only up to 65,535)
  --encoding     the text&apos;s encoding: UTF-8, UTF-16LE, UTF-16BE, windows-1251, KOI8-R, CP866
  --format       the text&apos;s form: text (native and Aiken) or gift
</translation>
    </message>
    <message>
        <source>Использование: quiz-questions export [ФАЙЛ] [-o ТЕКСТ] [--aiken] [--skip-bad]
Записывает файл вопросов (по умолчанию tovi.rec) как текст в UTF-8. Без -o текст
выводится на экран; с -o файл заменяется только целиком.
  без --aiken  свой текст, который import переводит обратно в те же записи
  --aiken      Aiken для платформ обучения: вопрос в одну строку, метки A)-E)
  --skip-bad   записать и тогда, когда часть вопросов в Aiken не записать
</source>
        <translation>Usage: quiz-questions export [FILE] [-o TEXT] [--aiken] [--skip-bad]
Writes the questions file (by default tovi.rec) as UTF-8 text. Without -o the text
goes to the screen; with -o the file is only replaced whole.
  no --aiken   the native text, which import turns back into the same records
  --aiken      Aiken for learning platforms: a question on one line, labels A)-E)
  --skip-bad   write even when some questions cannot be written in Aiken
</translation>
    </message>
    <message>
        <source>Использование: quiz-questions check [ФАЙЛ]
Сообщает, что встретит опрос в файле вопросов (по умолчанию tovi.rec): правильный
ответ каждого вопроса, часть записи в конце, слишком длинные тексты, вопросы без
правильного ответа, управляющие знаки, больше 65 535 вопросов, а также что окно
опроса обрежет на экране (предупреждения). Код выхода 1, если найдено что-то, кроме
предупреждений.
</source>
        <translation>Usage: quiz-questions check [FILE]
Tells what the quiz will meet in a questions file (by default tovi.rec): the right
answer of each question, part of a record at the end, too long texts, questions without
a right answer, control characters, more than 65,535 questions, and what the quiz
window will cut off on the screen (warnings). Exit code 1 when anything but warnings
is found.
</translation>
    </message>
    <message>
        <source>не записать вывод: %1</source>
        <translation>cannot write the output: %1</translation>
    </message>
    <message>
        <source>нет доступа (%1)</source>
        <translation>no access (%1)</translation>
    </message>
    <message>
        <source>quiz-questions: не открыть %1: %2
</source>
        <translation>quiz-questions: cannot open %1: %2
</translation>
    </message>
    <message>
        <source>предупреждение: </source>
        <translation>warning: </translation>
    </message>
    <message>
        <source>заметка: </source>
        <translation>note: </translation>
    </message>
    <message>
        <source>quiz-questions: кодировка «%1» неизвестна; знакомы: %2
</source>
        <translation>quiz-questions: unknown encoding &quot;%1&quot;; known: %2
</translation>
    </message>
    <message>
        <source>quiz-questions: вид текста «%1» неизвестен; знакомы: text, aiken, gift
</source>
        <translation>quiz-questions: unknown text form &quot;%1&quot;; known: text, aiken, gift
</translation>
    </message>
    <message>
        <source>по метке BOM</source>
        <translation>by its BOM</translation>
    </message>
    <message>
        <source>определена по тексту</source>
        <translation>guessed from the text</translation>
    </message>
    <message>
        <source>названа</source>
        <translation>as named</translation>
    </message>
    <message>
        <source>весь текст в ASCII</source>
        <translation>the whole text is ASCII</translation>
    </message>
    <message>
        <source>%1: %2%3, кодировка %4 (%5)
</source>
        <translation>%1: %2%3, encoding %4 (%5)
</translation>
    </message>
    <message>
        <source> (назван)</source>
        <translation> (as named)</translation>
    </message>
    <message>
        <source>пропущено: %1 (с ошибками: %2, других видов: %3)</source>
        <translation>skipped: %1 (with errors: %2, of other kinds: %3)</translation>
    </message>
    <message>
        <source>Чтение прервано. Файл %1 не изменён.
</source>
        <translation>Reading stopped. The file %1 is unchanged.
</translation>
    </message>
    <message>
        <source>Ошибок: %1. Файл %2 не изменён (--skip-bad запишет хорошие вопросы).
</source>
        <translation>Errors: %1. The file %2 is unchanged (--skip-bad writes the good questions).
</translation>
    </message>
    <message>
        <source>%1: в тексте нет ни одного вопроса, который можно записать; %2. Файл %3 не изменён.
</source>
        <translation>%1: the text holds no question that can be written; %2. The file %3 is unchanged.
</translation>
    </message>
    <message>
        <source>Записано вопросов: %1 в %2%3
</source>
        <translation>Questions written: %1 to %2%3
</translation>
    </message>
    <message>
        <source>Прежний тест сохранён копией 1 (quiz-questions backups; вернуть: quiz-questions restore 1)
</source>
        <translation>The former test is kept as copy 1 (quiz-questions backups; to bring it back: quiz-questions restore 1)
</translation>
    </message>
    <message>
        <source>%1: в конце %2 байт — часть записи; она не выведена
</source>
        <translation>%1: %2 bytes at the end are part of a record; they are not written out
</translation>
    </message>
    <message>
        <source>Вопросов, которые нельзя записать в Aiken: %1. %2 (--skip-bad запишет остальные).
</source>
        <translation>Questions that cannot be written in Aiken: %1. %2 (--skip-bad writes the others).
</translation>
    </message>
    <message>
        <source>Файл %1 не изменён.</source>
        <translation>The file %1 is unchanged.</translation>
    </message>
    <message>
        <source>Они не выведены.</source>
        <translation>They are not written out.</translation>
    </message>
    <message>
        <source>%1: вопрос %2: %3
</source>
        <translation>%1: question %2: %3
</translation>
    </message>
    <message>
        <source>%1: вопросов: %2
</source>
        <translation>%1: questions: %2
</translation>
    </message>
</context>
<context>
    <name>quiz-results</name>
    <message>
        <source>ИМЯ-СЕРВЕРА</source>
        <translation>SERVER-NAME</translation>
    </message>
    <message>
        <source>СЕТЬ-ШКОЛЫ/МАСКА</source>
        <translation>SCHOOL-NETWORK/MASK</translation>
    </message>
    <message>
        <source>quiz-results setup-server: не прочитать %1: %2
</source>
        <translation>quiz-results setup-server: cannot read %1: %2
</translation>
    </message>
    <message>
        <source>не подключиться к серверу (запустите от владельца сервера, например sudo -u postgres quiz-results setup-server)</source>
        <translation>cannot connect to the server (run it as the server&apos;s owner, for example sudo -u postgres quiz-results setup-server)</translation>
    </message>
    <message>
        <source>база %1</source>
        <translation>database %1</translation>
    </message>
    <message>
        <source>не создать базу %1</source>
        <translation>cannot create the database %1</translation>
    </message>
    <message>
        <source>База %1 создана.
</source>
        <translation>Database %1 created.
</translation>
    </message>
    <message>
        <source>не подключиться к базе %1</source>
        <translation>cannot connect to the database %1</translation>
    </message>
    <message>
        <source>версия схемы</source>
        <translation>schema version</translation>
    </message>
    <message>
        <source>Схема результатов создана (версия %1).
</source>
        <translation>Results schema created (version %1).
</translation>
    </message>
    <message>
        <source>Схема приведена к версии %1 (%2).
</source>
        <translation>Schema brought to version %1 (%2).
</translation>
    </message>
    <message>
        <source>Схема результатов: версия %1.
</source>
        <translation>Results schema: version %1.
</translation>
    </message>
    <message>
        <source>Роли quiz_pupil, quiz_judge и quiz_teacher готовы.
</source>
        <translation>Roles quiz_pupil, quiz_judge and quiz_teacher are ready.
</translation>
    </message>
    <message>
        <source>Использование: quiz-results КОМАНДА [ПАРАМЕТРЫ]
Результаты опросов: каждая попытка ученика сохраняется.

  list [ОТБОР]                    таблица попыток: когда, кто, компьютер, задано, верно, оценка
  export --csv [-o ФАЙЛ] [ОТБОР]  попытки в CSV (UTF-8, строка заголовков)
  export --xlsx -o ФАЙЛ [ОТБОР]   попытки в таблицу .xlsx: числа числами, время датами
  status                          куда идут результаты, сколько ждёт отправки, последний сбой
  send                            отправить ждущие попытки на сервер сейчас
  quarantine [--retry]            попытки, которые сервер не принял, и почему; --retry — снова
                                  поставить их в очередь на отправку
  report -o ФАЙЛ.html [ОТБОР]     отчёт одной страницей: по тесту раздел с оценками, вопросами,
                                  ответами учеников и надёжностью теста
  grant УЧЁТНАЯ-ЗАПИСЬ            ещё одна попытка сверх предела [exam] attempts
  setup-server                    база результатов на сервере школы: схема, роли, настройки

quiz-results КОМАНДА --help рассказывает о каждой.
</source>
        <translation>Usage: quiz-results COMMAND [OPTIONS]
Quiz results: every pupil&apos;s attempt is kept.

  list [SELECTION]                a table of attempts: when, who, computer, asked, right, mark
  export --csv [-o FILE] [SELECTION]  attempts as CSV (UTF-8, a header row)
  export --xlsx -o FILE [SELECTION]   attempts as an .xlsx spreadsheet: numbers as numbers, times as dates
  status                          where the results go, how many wait to be sent, the last failure
  send                            send the waiting attempts to the server now
  quarantine [--retry]            attempts the server refused, and why; --retry queues them
                                  for sending again
  report -o FILE.html [SELECTION] a one-page report: per test a section with marks, questions,
                                  pupils&apos; answers and the test&apos;s reliability
  grant ACCOUNT                   one more attempt beyond the [exam] attempts limit
  setup-server                    the results database on the school&apos;s server: schema, roles, settings

quiz-results COMMAND --help tells about each.
</translation>
    </message>
    <message>
        <source>
Откуда читать (по умолчанию — как в настройках установки):
  --database ФАЙЛ     локальная база SQLite
  --server СТРОКА     сервер PostgreSQL, строка подключения libpq, например
                      &quot;host=school dbname=quiz user=teacher&quot; (пароль — в ~/.pgpass)
  --settings ФАЙЛ     другой файл настроек вместо файла установки
</source>
        <translation>
Where to read (by default as the installation&apos;s settings say):
  --database FILE     a local SQLite database
  --server STRING     a PostgreSQL server, a libpq connection string, for example
                      &quot;host=school dbname=quiz user=teacher&quot; (the password in ~/.pgpass)
  --settings FILE     another settings file instead of the installation&apos;s
</translation>
    </message>
    <message>
        <source>Использование: quiz-results list [ОТБОР] [ИСТОЧНИК]
Выводит попытки по порядку начала: когда, кто, компьютер, сколько задано вопросов,
сколько верных ответов и оценку. Ученик и компьютер длиннее 60 знаков
обрезаются знаком «…».
</source>
        <translation>Usage: quiz-results list [SELECTION] [SOURCE]
Shows the attempts in the order they started: when, who, computer, how many questions
were asked, how many answered right, and the mark. A pupil or computer longer than 60
characters is cut with &quot;…&quot;.
</translation>
    </message>
    <message>
        <source>Использование: quiz-results export --csv [-o ФАЙЛ] [--answers] [--separator ЗНАК]
               quiz-results export --xlsx -o ФАЙЛ [--answers]
                                   [--test ОТПЕЧАТОК|ФАЙЛ] [ОТБОР] [ИСТОЧНИК]
Записывает попытки в CSV: UTF-8 с меткой порядка байтов и строкой заголовков, чтобы
таблица открылась с русскими буквами. Без -o — на экран. Время — местное, ГГГГ-ММ-ДД ЧЧ:ММ:СС,
его таблицы читают как дату; текст с разделителем, кавычкой или переводом строки — в кавычках.
С --xlsx — таблица .xlsx с одним листом: оценки и номера — числа, время — даты.
  --answers           строка на каждый заданный вопрос, а не на попытку
  --separator ЗНАК    разделитель: &quot;;&quot; (по умолчанию, его ждут таблицы с русскими
                      настройками), &quot;,&quot; или &quot;tab&quot;
  --test ОТПЕЧАТОК    только этот тест: SHA-256 файла вопросов (64 знака)
  --test ФАЙЛ         только тест этого файла вопросов, каким он есть сейчас
</source>
        <translation>Usage: quiz-results export --csv [-o FILE] [--answers] [--separator SIGN]
               quiz-results export --xlsx -o FILE [--answers]
                                   [--test FINGERPRINT|FILE] [SELECTION] [SOURCE]
Writes the attempts as CSV: UTF-8 with a byte order mark and a header row, so that a
spreadsheet opens it with its Russian letters. Without -o, to the screen. Times are local,
YYYY-MM-DD HH:MM:SS, which spreadsheets read as dates; a text holding a separator, a quote or a
line break is quoted.
With --xlsx, an .xlsx spreadsheet of one sheet: marks and numbers are numbers, times are dates.
  --answers           a row for each question asked, not for each attempt
  --separator SIGN    the separator: &quot;;&quot; (the default, which spreadsheets with Russian
                      settings expect), &quot;,&quot; or &quot;tab&quot;
  --test FINGERPRINT  only this test: the SHA-256 of the questions file (64 characters)
  --test FILE         only the test of this questions file, as it is now
</translation>
    </message>
    <message>
        <source>Использование: quiz-results status [--settings ФАЙЛ] [--database ФАЙЛ]
Сообщает, куда записываются результаты, сколько попыток ждёт отправки на сервер,
сколько их на карантине (сервер их не принял), сколько было сбоев записи
и последний из них, и повреждённые базы, отложенные в сторону.
</source>
        <translation>Usage: quiz-results status [--settings FILE] [--database FILE]
Tells where the results are recorded, how many attempts wait to be sent to the server,
how many are in quarantine (the server refused them), how many recording failures there
were and the last of them, and the damaged databases set aside.
</translation>
    </message>
    <message>
        <source>Использование: quiz-results quarantine [--retry] [--settings ФАЙЛ] [--database ФАЙЛ]
Показывает попытки, которые сервер отказался принять, с его причиной. Они отложены,
чтобы не задерживать остальные, и хранятся в локальной базе.
  --retry             снова поставить их в очередь и сразу отправить (например, когда
                      администратор исправил сервер)
</source>
        <translation>Usage: quiz-results quarantine [--retry] [--settings FILE] [--database FILE]
Shows the attempts the server refused to take, with its reason. They are set aside so
as not to hold up the others, and kept in the local database.
  --retry             queue them again and send them at once (for example, once the
                      administrator has fixed the server)
</translation>
    </message>
    <message>
        <source>Использование: quiz-results send [--settings ФАЙЛ] [--database ФАЙЛ]
Отправляет на сервер попытки, которые ждут отправки. Каждая попадает на сервер
один раз, сколько бы раз её ни отправляли.
</source>
        <translation>Usage: quiz-results send [--settings FILE] [--database FILE]
Sends the attempts waiting to be sent to the server. Each reaches the server
once, however many times it is sent.
</translation>
    </message>
    <message>
        <source>  --database ФАЙЛ     другая локальная база
</source>
        <translation>  --database FILE     another local database
</translation>
    </message>
    <message>
        <source>Использование: quiz-results report -o ФАЙЛ.html [--test ОТПЕЧАТОК|ФАЙЛ] [--sort name|mark|time]
                                   [ОТБОР] [ИСТОЧНИК]
Составляет отчёт одной страницей HTML, которая открывается в любом браузере без сети и
печатается на A4. Каждому тесту (файлу вопросов, каким он был в начале попытки) — свой
раздел: оценки со средней, медианой и разбросом, надёжность теста (KR-20), для каждого
вопроса лёгкость, различение с выводом словами и выбор ответов, ученики и их ответы.
  --test ОТПЕЧАТОК    только этот тест: SHA-256 файла вопросов из отчёта (64 знака)
  --test ФАЙЛ         только тест этого файла вопросов; тексты ответов берутся из него
  --sort ПОРЯДОК      ученики: name — по классу и имени (по умолчанию), mark — с низших
                      оценок, time — по времени начала
</source>
        <translation>Usage: quiz-results report -o FILE.html [--test FINGERPRINT|FILE] [--sort name|mark|time]
                                   [SELECTION] [SOURCE]
Makes a report as one HTML page, which opens in any browser without a network and
prints on A4. Each test (a questions file as it was when the attempt started) has its own
section: marks with mean, median and spread, the test&apos;s reliability (KR-20), for each
question its facility, discrimination with a verdict in words and the answers chosen, the pupils and their answers.
  --test FINGERPRINT  only this test: the SHA-256 of the questions file, from the report (64 characters)
  --test FILE         only the test of this questions file; the answers&apos; texts are taken from it
  --sort ORDER        pupils: name, by class and name (the default); mark, lowest marks
                      first; time, by the time they started
</translation>
    </message>
    <message>
        <source>разделитель — «;», «,» или tab, а не «%1»</source>
        <translation>the separator is &quot;;&quot;, &quot;,&quot; or tab, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>порядок — name, mark или time, а не «%1»</source>
        <translation>the order is name, mark or time, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>не дата ГГГГ-ММ-ДД: %1</source>
        <translation>not a date YYYY-MM-DD: %1</translation>
    </message>
    <message>
        <source>%1
%2
Подробнее: --help
</source>
        <translation>%1
%2
More: --help
</translation>
    </message>
    <message>
        <source>
  --settings ФАЙЛ     другой файл настроек вместо файла установки
</source>
        <translation>
  --settings FILE     another settings file instead of the installation&apos;s
</translation>
    </message>
    <message>
        <source>quiz-results: настройки %1: %2
</source>
        <translation>quiz-results: settings %1: %2
</translation>
    </message>
    <message>
        <source>на сервере нет базы результатов (%1). Её создаёт quiz-results setup-server, см. /usr/share/doc/velt-quiz/administrators.md</source>
        <translation>the server has no results database (%1). quiz-results setup-server creates it, see /usr/share/doc/velt-quiz/administrators.md</translation>
    </message>
    <message>
        <source>из службы quiz</source>
        <translation>from the service quiz</translation>
    </message>
    <message>
        <source>сервер не даёт роли «%1» читать результаты (%2). Используйте свою роль: роль учителя в группе quiz_teacher, записанную в ~/.pg_service.conf как служба [quiz] (host=…, dbname=quiz, user=ВАША-РОЛЬ; пароль — в ~/.pgpass, 0600), или --server &quot;host=… dbname=quiz user=ВАША-РОЛЬ&quot;; как её получить — в /usr/share/doc/velt-quiz/administrators.md</source>
        <translation>the server does not let the role &quot;%1&quot; read the results (%2). Use your own role: a teacher&apos;s role in the group quiz_teacher, written in ~/.pg_service.conf as the service [quiz] (host=…, dbname=quiz, user=YOUR-ROLE; the password in ~/.pgpass, 0600), or --server &quot;host=… dbname=quiz user=YOUR-ROLE&quot;; /usr/share/doc/velt-quiz/administrators.md says how to get one</translation>
    </message>
    <message>
        <source>строка подключения: %1</source>
        <translation>connection string: %1</translation>
    </message>
    <message>
        <source>quiz-results: пароль в строке подключения не используется; храните его в ~/.pgpass
</source>
        <translation>quiz-results: a password in the connection string is not used; keep it in ~/.pgpass
</translation>
    </message>
    <message>
        <source>сервер PostgreSQL (%1)</source>
        <translation>PostgreSQL server (%1)</translation>
    </message>
    <message>
        <source>нет базы результатов %1: на этом компьютере под этой учётной записью ещё никто не закончил опрос</source>
        <translation>there is no results database %1: nobody has finished a quiz on this computer under this account yet</translation>
    </message>
    <message>
        <source>база SQLite %1</source>
        <translation>SQLite database %1</translation>
    </message>
    <message>
        <source>не создать временный файл: %1</source>
        <translation>cannot create a temporary file: %1</translation>
    </message>
    <message>
        <source>не записать временный файл: %1</source>
        <translation>cannot write a temporary file: %1</translation>
    </message>
    <message>
        <source>Когда</source>
        <translation>When</translation>
    </message>
    <message>
        <source>  условия: </source>
        <translation>  conditions: </translation>
    </message>
    <message>
        <source>Попыток: %1
</source>
        <translation>Attempts: %1
</translation>
    </message>
    <message>
        <source>quiz-results: --test: не прочитать файл вопросов %1 (и это не отпечаток из 64 шестнадцатеричных знаков)
</source>
        <translation>quiz-results: --test: cannot read the questions file %1 (and it is no fingerprint of 64 hexadecimal digits)
</translation>
    </message>
    <message>
        <source>quiz-results: не прочитать записанную таблицу %1: %2
</source>
        <translation>quiz-results: cannot read the written spreadsheet %1: %2
</translation>
    </message>
    <message>
        <source>нужен один формат: --csv или --xlsx</source>
        <translation>one format is needed: --csv or --xlsx</translation>
    </message>
    <message>
        <source>нужен --csv или --xlsx</source>
        <translation>--csv or --xlsx is needed</translation>
    </message>
    <message>
        <source>нужен -o ФАЙЛ: таблица .xlsx не выводится на экран
%1
Подробнее: --help
</source>
        <translation>-o FILE is needed: an .xlsx spreadsheet is not written to the screen
%1
More: --help
</translation>
    </message>
    <message>
        <source>Записано попыток: %1 в %2
</source>
        <translation>Attempts written: %1 to %2
</translation>
    </message>
    <message>
        <source>Файл настроек: %1
</source>
        <translation>Settings file: %1
</translation>
    </message>
    <message>
        <source>Результаты не записываются (results/store=off).
</source>
        <translation>Results are not recorded (results/store=off).
</translation>
    </message>
    <message>
        <source>Результаты записываются в базу SQLite %1
</source>
        <translation>Results are recorded in the SQLite database %1
</translation>
    </message>
    <message>
        <source>Результаты отправляются на сервер PostgreSQL: %1
Пока сервер недоступен, они ждут в %2
</source>
        <translation>Results are sent to the PostgreSQL server: %1
While the server cannot be reached, they wait in %2
</translation>
    </message>
    <message>
        <source>(строка подключения не задана)</source>
        <translation>(no connection string set)</translation>
    </message>
    <message>
        <source>Сервер отвечает: подключение есть.
</source>
        <translation>The server answers: connected.
</translation>
    </message>
    <message>
        <source>Сервер отвечает, но не принимает эту роль: %1
</source>
        <translation>The server answers, but does not take this role: %1
</translation>
    </message>
    <message>
        <source>Сервер отвечает, но базы результатов на нём нет (её создаёт quiz-results setup-server): %1
</source>
        <translation>The server answers, but holds no results database (quiz-results setup-server creates it): %1
</translation>
    </message>
    <message>
        <source>Сервер не отвечает: %1
</source>
        <translation>The server does not answer: %1
</translation>
    </message>
    <message>
        <source>Спрашивать имя и класс: %1
</source>
        <translation>Ask name and class: %1
</translation>
    </message>
    <message>
        <source>да</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>no</translation>
    </message>
    <message>
        <source>Локальной базы ещё нет: попыток и сбоев не было.
</source>
        <translation>No local database yet: there have been no attempts and no failures.
</translation>
    </message>
    <message>
        <source>Повреждённая база отложена: %1
</source>
        <translation>A damaged database was set aside: %1
</translation>
    </message>
    <message>
        <source>Сохранено попыток: %1
</source>
        <translation>Attempts kept: %1
</translation>
    </message>
    <message>
        <source>Ждут отправки: %1
</source>
        <translation>Waiting to be sent: %1
</translation>
    </message>
    <message>
        <source>На карантине (сервер не принял): %1
</source>
        <translation>In quarantine (refused by the server): %1
</translation>
    </message>
    <message>
        <source>Сбоев записи: 0
</source>
        <translation>Recording failures: 0
</translation>
    </message>
    <message>
        <source>Сбоев записи: %1, последний %2: %3
</source>
        <translation>Recording failures: %1, the last %2: %3
</translation>
    </message>
    <message>
        <source>quiz-results: не отправить: %1. Ждут отправки: %2.
</source>
        <translation>quiz-results: cannot send: %1. Waiting to be sent: %2.
</translation>
    </message>
    <message>
        <source>quiz-results: сервер не задан (results/store=postgresql и results/connection в настройках); отправлять некуда
</source>
        <translation>quiz-results: no server is set (results/store=postgresql and results/connection in the settings); there is nowhere to send to
</translation>
    </message>
    <message>
        <source>Отправлено попыток: 0. Ждут отправки: 0.
</source>
        <translation>Attempts sent: 0. Waiting to be sent: 0.
</translation>
    </message>
    <message>
        <source>Отправлено попыток: %1. Ждут отправки: %2.
</source>
        <translation>Attempts sent: %1. Waiting to be sent: %2.
</translation>
    </message>
    <message>
        <source>На карантине (сервер не принял): %1; quiz-results quarantine покажет причины.
</source>
        <translation>In quarantine (refused by the server): %1; quiz-results quarantine shows the reasons.
</translation>
    </message>
    <message>
        <source>На карантине: 0
</source>
        <translation>In quarantine: 0
</translation>
    </message>
    <message>
        <source>%1  %2  %3  отложена %4: %5
</source>
        <translation>%1  %2  %3  set aside %4: %5
</translation>
    </message>
    <message>
        <source>На карантине: %1
</source>
        <translation>In quarantine: %1
</translation>
    </message>
    <message>
        <source>Снова в очереди: %1
</source>
        <translation>Queued again: %1
</translation>
    </message>
    <message>
        <source>Отправлено попыток: %1. На карантине: %2.
</source>
        <translation>Attempts sent: %1. In quarantine: %2.
</translation>
    </message>
    <message>
        <source>нужен -o ФАЙЛ
%1
Подробнее: --help
</source>
        <translation>-o FILE is needed
%1
More: --help
</translation>
    </message>
    <message>
        <source>quiz-results: попыток теста %1 нет%2; отчёт не записан
</source>
        <translation>quiz-results: there are no attempts at the test %1%2; no report was written
</translation>
    </message>
    <message>
        <source> (файл %1 с тех пор изменён или в этих попытках его не открывали)</source>
        <translation> (the file %1 has changed since, or these attempts did not open it)</translation>
    </message>
    <message>
        <source>Отчёт записан: %1 (попыток: %2)
</source>
        <translation>Report written: %1 (attempts: %2)
</translation>
    </message>
    <message>
        <source>quiz-results: не прочитать %1: %2
</source>
        <translation>quiz-results: cannot read %1: %2
</translation>
    </message>
    <message>
        <source>quiz-results: не прочитать %1
</source>
        <translation>quiz-results: cannot read %1
</translation>
    </message>
    <message>
        <source>quiz-results: базы службы проверки %1 нет
</source>
        <translation>quiz-results: the checking service&apos;s database %1 does not exist
</translation>
    </message>
    <message>
        <source>%1: попыток на этом тесте %2, дано сверх предела %3
</source>
        <translation>%1: attempts at this test %2, granted beyond the limit %3
</translation>
    </message>
    <message>
        <source>
Отбор:
  --from ДАТА         начатые в этот день (ГГГГ-ММ-ДД) и позже
  --to ДАТА           начатые в этот день и раньше
  --pupil ТЕКСТ       ученик: часть учётной записи или её полного имени
  --folder ТЕКСТ      часть пути к папке с файлом вопросов
</source>
        <translation>
Selection:
  --from DATE         started on this day (YYYY-MM-DD) or later
  --to DATE           started on this day or earlier
  --pupil TEXT        the pupil: part of the account or of its full name
  --folder TEXT       part of the path to the folder of the questions file
</translation>
    </message>
    <message>
        <source>не удалось стать учётной записью службы проверки</source>
        <translation>could not become the checking service&apos;s account</translation>
    </message>
    <message>
        <source>причина не названа</source>
        <translation>no reason given</translation>
    </message>
    <message>
        <source>Подключение службы проверки (от %1, PGPASSFILE=%2):
</source>
        <translation>The checking service&apos;s connection (as %1, PGPASSFILE=%2):
</translation>
    </message>
    <message>
        <source>root: учётной записи %1 нет</source>
        <translation>root: there is no account %1</translation>
    </message>
    <message>
        <source>  Файла паролей %1 нет: создайте его владельцем %2 с правами 0600.
</source>
        <translation>  There is no password file %1: create it owned by %2 with mode 0600.
</translation>
    </message>
    <message>
        <source>  Файл паролей %1 открыт группе или всем (права %2): libpq его не читает; нужны права 0600.
</source>
        <translation>  The password file %1 is open to the group or to all (mode %2): libpq does not read it; it needs mode 0600.
</translation>
    </message>
    <message>
        <source>  Файл паролей %1 принадлежит %2, а не %3: служба проверки его не прочтёт.
</source>
        <translation>  The password file %1 belongs to %2, not %3: the checking service cannot read it.
</translation>
    </message>
    <message>
        <source>  В строке подключения нет sslrootcert, а у службы нет %1: при sslmode=%2 сервер не будет проверен; укажите sslrootcert=ФАЙЛ.
</source>
        <translation>  The connection string has no sslrootcert and the service has no %1: with sslmode=%2 the server cannot be verified; give sslrootcert=FILE.
</translation>
    </message>
    <message>
        <source>  Нет сертификата центра %1 (sslrootcert): положите его туда, права 0644.
</source>
        <translation>  There is no CA certificate %1 (sslrootcert): put it there, mode 0644.
</translation>
    </message>
    <message>
        <source>  Служба проверки подключается к серверу.
</source>
        <translation>  The checking service connects to the server.
</translation>
    </message>
    <message>
        <source>  Сервер не принимает роль службы проверки: %1
</source>
        <translation>  The server does not accept the checking service&apos;s role: %1
</translation>
    </message>
    <message>
        <source>  Служба проверки не подключается к серверу: %1
</source>
        <translation>  The checking service cannot connect to the server: %1
</translation>
    </message>
    <message>
        <source>Использование: quiz-results setup-server [--server СТРОКА] [--port ПОРТ] [--dbname ИМЯ]
                                         [--host ИМЯ] [--network СЕТЬ] [--sql ПАПКА]
Один раз, от владельца сервера PostgreSQL (например, от учётной записи postgres):
создаёт базу результатов, её схему и роли quiz_pupil, quiz_judge и
quiz_teacher, или приводит к текущей версии базу, сделанную раньше, и выводит строки
для pg_hba.conf и настройки компьютеров. Запуск ещё раз ничего не портит.
  --server СТРОКА     как подключиться, строка libpq (по умолчанию — локальный сокет
                      от имени этой учётной записи)
  --port ПОРТ         порт сервера (по умолчанию — из --server или 5432)
  --dbname ИМЯ        имя базы (по умолчанию quiz)
  --host ИМЯ          имя сервера, как его видят компьютеры, для выведенных настроек
  --network СЕТЬ      сеть компьютеров школы для pg_hba.conf, например 192.168.1.0/24
  --sql ПАПКА         папка schema.sql, roles.sql и migrate-*.sql (по умолчанию
                      %1)
</source>
        <translation>Usage: quiz-results setup-server [--server STRING] [--port PORT] [--dbname NAME]
                                         [--host NAME] [--network NETWORK] [--sql FOLDER]
Once, as the owner of the PostgreSQL server (for example as the account postgres):
creates the results database, its schema and the roles quiz_pupil, quiz_judge and
quiz_teacher, or brings a database made earlier up to the current version, and prints the lines
for pg_hba.conf and the computers&apos; settings. Running it again spoils nothing.
  --server STRING     how to connect, a libpq string (by default the local socket
                      as this account)
  --port PORT         the server&apos;s port (by default from --server, or 5432)
  --dbname NAME       the database&apos;s name (by default quiz)
  --host NAME         the server&apos;s name as the computers see it, for the printed settings
  --network NETWORK   the network of the school&apos;s computers for pg_hba.conf, for example 192.168.1.0/24
  --sql FOLDER        the folder of schema.sql, roles.sql and migrate-*.sql (by default
                      %1)
</translation>
    </message>
    <message>
        <source>quiz-results setup-server: --port — число от 1 до 65535
</source>
        <translation>quiz-results setup-server: --port is a number from 1 to 65535
</translation>
    </message>
    <message>
        <source>
1. В postgresql.conf сервера (затем: systemctl restart postgresql):
     listen_addresses = &apos;*&apos;
     ssl = on              # ssl_cert_file и ssl_key_file — сертификат сервера
   В pg_hba.conf, выше прочих строк host (затем: systemctl reload postgresql):
     hostssl  %1  +quiz_judge    %2  scram-sha-256
     hostssl  %1  +quiz_pupil    %2  scram-sha-256
     hostssl  %1  +quiz_teacher  %2  scram-sha-256

2. Роли с входом, каждая со своим паролем (psql -d %1):
     CREATE ROLE room12judge LOGIN PASSWORD &apos;…&apos; IN ROLE quiz_judge;  -- служба проверки класса
     CREATE ROLE ivanova LOGIN PASSWORD &apos;…&apos; IN ROLE quiz_teacher;    -- по роли на учителя

3. На компьютерах класса, в /etc/xdg/velt/quiz.ini (или файле в quiz.ini.d/):
     [results]
     store=postgresql
     connection=host=%3 dbname=%1 user=room12judge port=%4 sslmode=verify-full sslrootcert=%5
   сертификат центра, подписавшего сертификат сервера, — в %5 (0644),
   пароль службы проверки — в /etc/velt/judge.pgpass, только для velt-quiz (libpq
   не читает файл, открытый группе или всем):
     install -m 0600 -o velt-quiz -g velt-quiz /dev/null /etc/velt/judge.pgpass
     %3:%4:%1:room12judge:…
   затем проверьте: sudo quiz-results status
   У каждого учителя — своя роль, в ~/.pg_service.conf (пароль — в ~/.pgpass, 0600):
     [quiz]
     host=%3
     port=%4
     dbname=%1
     user=ivanova
     sslmode=verify-full
     sslrootcert=%5
   тогда quiz-results list, export и report читают сервер под ней без --server.
</source>
        <translation>
1. In the server&apos;s postgresql.conf (then: systemctl restart postgresql):
     listen_addresses = &apos;*&apos;
     ssl = on              # ssl_cert_file and ssl_key_file: the server&apos;s certificate
   In pg_hba.conf, above the other host lines (then: systemctl reload postgresql):
     hostssl  %1  +quiz_judge    %2  scram-sha-256
     hostssl  %1  +quiz_pupil    %2  scram-sha-256
     hostssl  %1  +quiz_teacher  %2  scram-sha-256

2. Login roles, each with its own password (psql -d %1):
     CREATE ROLE room12judge LOGIN PASSWORD &apos;…&apos; IN ROLE quiz_judge;  -- a classroom&apos;s checking service
     CREATE ROLE ivanova LOGIN PASSWORD &apos;…&apos; IN ROLE quiz_teacher;    -- a role per teacher

3. On the classroom&apos;s computers, in /etc/xdg/velt/quiz.ini (or a file in quiz.ini.d/):
     [results]
     store=postgresql
     connection=host=%3 dbname=%1 user=room12judge port=%4 sslmode=verify-full sslrootcert=%5
   the certificate of the authority that signed the server&apos;s in %5 (0644),
   the checking service&apos;s password in /etc/velt/judge.pgpass, for velt-quiz alone (libpq
   does not read a file open to the group or to all):
     install -m 0600 -o velt-quiz -g velt-quiz /dev/null /etc/velt/judge.pgpass
     %3:%4:%1:room12judge:…
   then check: sudo quiz-results status
   Each teacher has a role of their own, in ~/.pg_service.conf (the password in ~/.pgpass, 0600):
     [quiz]
     host=%3
     port=%4
     dbname=%1
     user=ivanova
     sslmode=verify-full
     sslrootcert=%5
   then quiz-results list, export and report read the server under it without --server.
</translation>
    </message>
    <message>
        <source>Использование: quiz-results grant УЧЁТНАЯ-ЗАПИСЬ [--questions ФАЙЛ] [--database ФАЙЛ] [--settings ФАЙЛ]
Даёт ученику ещё одну попытку на тесте сверх предела [exam] attempts службы проверки.
Тест узнаётся по содержимому файла вопросов (по умолчанию — файл из настроек установки).
Когда в настройках названа служба проверки ([exam] judge) и нет сервера, попытку даёт служба
по просьбе учителя (группа velt-teachers) или root; с --database команда пишет в базу сама.
  --questions ФАЙЛ    файл вопросов теста
  --database ФАЙЛ     база службы проверки (по умолчанию /var/lib/velt-quiz/judge/results.sqlite)
  --settings ФАЙЛ     другой файл настроек вместо файла установки
</source>
        <translation>Usage: quiz-results grant ACCOUNT [--questions FILE] [--database FILE] [--settings FILE]
Gives a pupil one more attempt at a test beyond the checking service&apos;s [exam] attempts limit.
The test is known by the contents of its questions file (by default the file the installation&apos;s settings name).
When the settings name a checking service ([exam] judge) and no server, the service grants it
at the request of a teacher (group velt-teachers) or root; with --database the command writes the database itself.
  --questions FILE    the test&apos;s questions file
  --database FILE     the checking service&apos;s database (by default /var/lib/velt-quiz/judge/results.sqlite)
  --settings FILE     another settings file instead of the installation&apos;s
</translation>
    </message>
    <message>
        <source>quiz-results: служба проверки на %1 недоступна
</source>
        <translation>quiz-results: the checking service at %1 cannot be reached
</translation>
    </message>
    <message>
        <source>%1: дана ещё одна попытка; ученик может начать её сейчас
</source>
        <translation>%1: one more attempt granted; the pupil may start it now
</translation>
    </message>
    <message>
        <source>%1: попытка дана, но ученик всё ещё у предела попыток на этом тесте: дайте ещё одну
</source>
        <translation>%1: an attempt granted, but the pupil is still at the attempts limit on this test: grant another
</translation>
    </message>
    <message>
        <source>quiz-results: служба проверки отказала: %1
</source>
        <translation>quiz-results: the checking service refused: %1
</translation>
    </message>
    <message>
        <source>quiz-results: служба проверки на %1 не ответила на просьбу
</source>
        <translation>quiz-results: the checking service at %1 did not answer the request
</translation>
    </message>
    <message>
        <source>база службы проверки %1</source>
        <translation>checking service&apos;s database %1</translation>
    </message>
</context>
<context>
    <name>quiz-teacher</name>
    <message>
        <source>Использование: quiz-teacher [ФАЙЛ]
Учительская: вопросы теста таблицей, правка с отменой и повтором, сохранение с копией
прежнего теста. Без ФАЙЛА открывает tovi.rec в папке вопросов, которую называют
настройки компьютера (%1), а без неё — в текущей папке.
Страница «Результаты»: попытки учеников с отбором, сводка по тесту, анализ вопросов,
отчёт в браузере и выгрузка в CSV и .xlsx.

  --help     показать эту справку
  --version  показать версию

Код выхода: 0, когда окно закрыто; 1, когда нет дисплея; 2, когда параметры неверны.
</source>
        <translation>Usage: quiz-teacher [FILE]
Teacher&apos;s room: a test&apos;s questions as a table, edits with undo and redo, saving with a copy
of the former test. Without FILE it opens tovi.rec in the questions folder that the
computer&apos;s settings name (%1), or without one in the current folder.
The &quot;Results&quot; page: the pupils&apos; attempts with filters, a summary of the test, question
analysis, a report in the browser and export to CSV and .xlsx.

  --help     show this help
  --version  show the version

Exit code: 0 when the window is closed; 1 without a display; 2 for wrong options.
</translation>
    </message>
    <message>
        <source>quiz-teacher: неизвестный параметр %1
%2</source>
        <translation>quiz-teacher: unknown option %1
%2</translation>
    </message>
    <message>
        <source>quiz-teacher: нет дисплея (не заданы DISPLAY и WAYLAND_DISPLAY): запустите её в сеансе рабочего стола
</source>
        <translation>quiz-teacher: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): start it in a desktop session
</translation>
    </message>
    <message>
        <source>Учительская</source>
        <translation>Teacher&apos;s room</translation>
    </message>
</context>
<context>
    <name>teacher::AttemptDialog</name>
    <message>
        <source>Попытка: %1</source>
        <translation>Attempt: %1</translation>
    </message>
    <message>
        <source>%1%2, %3, %4 на %5. Верно %6 из %7, оценка: %8</source>
        <translation>%1%2, %3, %4 on %5. Right %6 of %7, mark: %8</translation>
    </message>
    <message>
        <source>Вопросы попытки</source>
        <translation>The attempt&apos;s questions</translation>
    </message>
    <message>
        <source>Вопрос</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>Ответ ученика</source>
        <translation>Pupil&apos;s answer</translation>
    </message>
    <message>
        <source>Правильный ответ</source>
        <translation>Right answer</translation>
    </message>
    <message>
        <source>Верно</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>да</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>no</translation>
    </message>
</context>
<context>
    <name>teacher::AttemptModel</name>
    <message>
        <source>Начало</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Класс</source>
        <translation>Class</translation>
    </message>
    <message>
        <source>Учётная запись</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>Тест</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>Проверено</source>
        <translation>Checked</translation>
    </message>
    <message>
        <source>Эту попытку записала программа ученика, а не служба проверки: её баллы никто не проверил.</source>
        <translation>The pupil&apos;s program recorded this attempt, not the checking service: nobody checked its score.</translation>
    </message>
    <message>
        <source>Попытки</source>
        <translation>Attempts</translation>
    </message>
    <message>
        <source>не прочитать %1: %2</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <source>Условия</source>
        <translation>Conditions</translation>
    </message>
    <message>
        <source>Введённое имя</source>
        <translation>Typed name</translation>
    </message>
</context>
<context>
    <name>teacher::AttemptSource</name>
    <message>
        <source>сервер PostgreSQL (%1)</source>
        <translation>PostgreSQL server (%1)</translation>
    </message>
    <message>
        <source>Нет базы результатов %1: под этой учётной записью на этом компьютере ещё никто не закончил опрос.</source>
        <translation>No results database %1: nobody has finished a quiz under this account on this computer yet.</translation>
    </message>
    <message>
        <source>база SQLite %1</source>
        <translation>SQLite database %1</translation>
    </message>
    <message>
        <source>Нет базы результатов</source>
        <translation>No results database</translation>
    </message>
    <message>
        <source>Результаты не прочитаны: %1</source>
        <translation>The results were not read: %1</translation>
    </message>
    <message>
        <source>база службы проверки %1</source>
        <translation>checking service&apos;s database %1</translation>
    </message>
</context>
<context>
    <name>teacher::BackupsDialog</name>
    <message>
        <source>Копии теста</source>
        <translation>Copies of the test</translation>
    </message>
    <message>
        <source>Копия</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Сохранена</source>
        <translation>Kept</translation>
    </message>
    <message>
        <source>Вопросов</source>
        <translation>Questions</translation>
    </message>
    <message>
        <source>%1 и часть записи</source>
        <translation>%1 and part of a record</translation>
    </message>
    <message>
        <source>&amp;Вернуть эту копию</source>
        <translation>&amp;Bring this copy back</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Копий пока нет: их оставляет каждое сохранение.</source>
        <translation>No copies yet: every save leaves one.</translation>
    </message>
    <message>
        <source>Учительская</source>
        <translation>Teacher&apos;s room</translation>
    </message>
</context>
<context>
    <name>teacher::ExamOptionsDialog</name>
    <message>
        <source>Задано настройками компьютера (раздел [exam] в %1); значение теста не действует, пока там есть этот ключ.</source>
        <translation>Set by the computer&apos;s settings (the [exam] section in %1); the test&apos;s value has no effect while that key is there.</translation>
    </message>
    <message>
        <source>Параметры экзамена</source>
        <translation>Exam options</translation>
    </message>
    <message>
        <source>Как ученику задаются вопросы этого теста. Сохраняются с тестом (Ctrl+S) в файле рядом с ним.</source>
        <translation>How this test&apos;s questions are put to a pupil. Saved with the test (Ctrl+S) in a file beside it.</translation>
    </message>
    <message>
        <source>Перемешивать</source>
        <translation>Shuffle</translation>
    </message>
    <message>
        <source>ничего: вопросы и ответы как в тесте</source>
        <translation>nothing: questions and answers as in the test</translation>
    </message>
    <message>
        <source>вопросы</source>
        <translation>questions</translation>
    </message>
    <message>
        <source>ответы каждого вопроса</source>
        <translation>each question&apos;s answers</translation>
    </message>
    <message>
        <source>вопросы и ответы</source>
        <translation>questions and answers</translation>
    </message>
    <message>
        <source>&amp;Перемешивать:</source>
        <translation>&amp;Shuffle:</translation>
    </message>
    <message>
        <source>Задавать вопросов</source>
        <translation>Questions to ask</translation>
    </message>
    <message>
        <source>все</source>
        <translation>all</translation>
    </message>
    <message>
        <source>&amp;Задавать вопросов:</source>
        <translation>&amp;Questions to ask:</translation>
    </message>
    <message>
        <source>Вопросов в тесте: %1. Каждому ученику задаётся столько из них, выбранных наугад, без повторов; 0 — все.</source>
        <translation>Questions in the test: %1. Each pupil is asked this many of them, drawn at random without repeats; 0 means all.</translation>
    </message>
    <message>
        <source>Время на тест, минут</source>
        <translation>Time for the test, minutes</translation>
    </message>
    <message>
        <source>не ограничено</source>
        <translation>no limit</translation>
    </message>
    <message>
        <source> мин</source>
        <translation> min</translation>
    </message>
    <message>
        <source>&amp;Время на тест:</source>
        <translation>&amp;Time for the test:</translation>
    </message>
    <message>
        <source>Готово</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>teacher::ImportDialog</name>
    <message>
        <source>Импорт отменён.</source>
        <translation>Import cancelled.</translation>
    </message>
    <message>
        <source>ошибка</source>
        <translation>error</translation>
    </message>
    <message>
        <source>пропущен</source>
        <translation>skipped</translation>
    </message>
    <message>
        <source>предупреждение</source>
        <translation>warning</translation>
    </message>
    <message>
        <source>заметка</source>
        <translation>note</translation>
    </message>
    <message>
        <source>Импорт: %1</source>
        <translation>Import: %1</translation>
    </message>
    <message>
        <source>Чтение…</source>
        <translation>Reading…</translation>
    </message>
    <message>
        <source>Прочитано</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Вопросы и замечания импорта</source>
        <translation>The import&apos;s questions and remarks</translation>
    </message>
    <message>
        <source>Строка</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Что</source>
        <translation>What</translation>
    </message>
    <message>
        <source>Текст</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>&amp;Добавить в конец теста</source>
        <translation>&amp;Add to the end of the test</translation>
    </message>
    <message>
        <source>&amp;Заменить тест</source>
        <translation>&amp;Replace the test</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>вопрос %1</source>
        <translation>question %1</translation>
    </message>
    <message>
        <source>%1, %2: вопросов %3; с ошибками %4, других видов %5.</source>
        <translation>%1, %2: questions %3; with errors %4, of other kinds %5.</translation>
    </message>
    <message>
        <source> Чтение остановлено ошибкой.</source>
        <translation> Reading stopped at an error.</translation>
    </message>
</context>
<context>
    <name>teacher::PasswordPrompt</name>
    <message>
        <source>Только просмотр: этот тест может менять любой пользователь компьютера, а пароль установки не задан (его задаёт администратор командой quiz-password).</source>
        <translation>View only: any user of the computer may change this test, and no installation password is set (the administrator sets it with the command quiz-password).</translation>
    </message>
    <message>
        <source>Учительская</source>
        <translation>Teacher&apos;s room</translation>
    </message>
    <message>
        <source>Этот тест может менять любой пользователь компьютера. Чтобы править его, введите пароль установки (тот же, что у редактора вопросов):</source>
        <translation>Any user of the computer may change this test. To edit it, type the installation&apos;s password (the same as the question editor&apos;s):</translation>
    </message>
    <message>
        <source>Войти</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>Только просмотр</source>
        <translation>View only</translation>
    </message>
    <message>
        <source>Только просмотр: пароль установки не введён.</source>
        <translation>View only: the installation&apos;s password was not given.</translation>
    </message>
    <message>
        <source>Пароль неверен.</source>
        <translation>Wrong password.</translation>
    </message>
</context>
<context>
    <name>teacher::QuestionForm</name>
    <message>
        <source>Строка %1 вопроса</source>
        <translation>Question line %1</translation>
    </message>
    <message>
        <source>Ответ %1</source>
        <translation>Answer %1</translation>
    </message>
    <message>
        <source>: знаков</source>
        <translation>: characters</translation>
    </message>
    <message>
        <source>Строка &amp;%1:</source>
        <translation>Line &amp;%1:</translation>
    </message>
    <message>
        <source>Ответ %1:</source>
        <translation>Answer %1:</translation>
    </message>
    <message>
        <source>Номер правильного ответа</source>
        <translation>Number of the right answer</translation>
    </message>
    <message>
        <source>&amp;Правильный ответ:</source>
        <translation>&amp;Right answer:</translation>
    </message>
    <message>
        <source>Вопрос %1 из %2</source>
        <translation>Question %1 of %2</translation>
    </message>
    <message>
        <source>Вопрос не выбран</source>
        <translation>No question chosen</translation>
    </message>
    <message>
        <source>правка вопроса %1</source>
        <translation>edit of question %1</translation>
    </message>
    <message>
        <source>правильный ответ вопроса %1</source>
        <translation>right answer of question %1</translation>
    </message>
</context>
<context>
    <name>teacher::QuestionModel</name>
    <message>
        <source>тот же вопрос, что и %1</source>
        <translation>the same question as %1</translation>
    </message>
    <message>
        <source>Вопрос, строка 1</source>
        <translation>Question, line 1</translation>
    </message>
    <message>
        <source>Строка 2</source>
        <translation>Line 2</translation>
    </message>
    <message>
        <source>Верный</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Замечания</source>
        <translation>Remarks</translation>
    </message>
    <message>
        <source>Ответ %1</source>
        <translation>Answer %1</translation>
    </message>
    <message>
        <source>правка вопроса %1</source>
        <translation>edit of question %1</translation>
    </message>
    <message>
        <source>удаление вопросов</source>
        <translation>removal of questions</translation>
    </message>
    <message>
        <source>вопросы выше</source>
        <translation>questions up</translation>
    </message>
    <message>
        <source>вопросы ниже</source>
        <translation>questions down</translation>
    </message>
</context>
<context>
    <name>teacher::QuestionsView</name>
    <message>
        <source>Вопросы теста</source>
        <translation>The test&apos;s questions</translation>
    </message>
    <message>
        <source>новый вопрос</source>
        <translation>new question</translation>
    </message>
    <message>
        <source>копия вопросов</source>
        <translation>copy of questions</translation>
    </message>
</context>
<context>
    <name>teacher::QuizPreview</name>
    <message>
        <source>Так вопрос увидит ученик:</source>
        <translation>This is how a pupil will see the question:</translation>
    </message>
    <message>
        <source>Вопрос в окне опроса</source>
        <translation>The question in the quiz window</translation>
    </message>
    <message>
        <source>строка %1 (на %2 пикс.)</source>
        <translation>line %1 (by %2 px)</translation>
    </message>
    <message>
        <source>ответ %1 (на %2 пикс.)</source>
        <translation>answer %1 (by %2 px)</translation>
    </message>
    <message>
        <source>Не помещается в окне опроса: %1.</source>
        <translation>Does not fit in the quiz window: %1.</translation>
    </message>
</context>
<context>
    <name>teacher::ResultsCells</name>
    <message>
        <source>нет ответа</source>
        <translation>no answer</translation>
    </message>
</context>
<context>
    <name>teacher::ResultsFigures</name>
    <message>
        <source>хорошо</source>
        <translation>good</translation>
    </message>
    <message>
        <source>приемлемо</source>
        <translation>acceptable</translation>
    </message>
    <message>
        <source>слабо</source>
        <translation>weak</translation>
    </message>
    <message>
        <source>проверьте ответ</source>
        <translation>check the key</translation>
    </message>
    <message>
        <source>Оценки</source>
        <translation>Marks</translation>
    </message>
    <message>
        <source>Попыток</source>
        <translation>Attempts</translation>
    </message>
    <message>
        <source>Лёгкость вопросов, %</source>
        <translation>Facility of the questions, %</translation>
    </message>
    <message>
        <source>вопрос</source>
        <translation>question</translation>
    </message>
    <message>
        <source>отмечен ⚠</source>
        <translation>flagged ⚠</translation>
    </message>
    <message>
        <source>№ вопроса</source>
        <translation>Question no.</translation>
    </message>
    <message>
        <source>Попыток: %1, закончено: %2</source>
        <translation>Attempts: %1, finished: %2</translation>
    </message>
    <message>
        <source>Средняя оценка: %1; медиана: %2; разброс: %3</source>
        <translation>Mean mark: %1; median: %2; spread: %3</translation>
    </message>
    <message>
        <source>Оценки: «5» — %1, «4» — %2, «3» — %3, «2» — %4</source>
        <translation>Marks: &quot;5&quot; %1, &quot;4&quot; %2, &quot;3&quot; %3, &quot;2&quot; %4</translation>
    </message>
    <message>
        <source>Надёжность (KR-20): %1</source>
        <translation>Reliability (KR-20): %1</translation>
    </message>
    <message>
        <source>Классы: %1</source>
        <translation>Classes: %1</translation>
    </message>
    <message>
        <source>Меньше %1 законченных попыток: все показатели приблизительны.</source>
        <translation>Fewer than %1 finished attempts: every figure is rough.</translation>
    </message>
    <message>
        <source>⚠ большинство ошиблось</source>
        <translation>⚠ most got it wrong</translation>
    </message>
    <message>
        <source>⚠ сильные ошибаются чаще слабых</source>
        <translation>⚠ the strong get it wrong more often than the weak</translation>
    </message>
    <message>
        <source>ru_RU</source>
        <comment>the locale of the numbers shown</comment>
        <translation>en_US</translation>
    </message>
</context>
<context>
    <name>teacher::ResultsPage</name>
    <message>
        <source>тест не опознан</source>
        <translation>test not recognised</translation>
    </message>
    <message>
        <source>Начатые с этого дня</source>
        <translation>Started from this day</translation>
    </message>
    <message>
        <source>Начатые по этот день</source>
        <translation>Started up to this day</translation>
    </message>
    <message>
        <source>Класс</source>
        <translation>Class</translation>
    </message>
    <message>
        <source>Ученик</source>
        <translation>Pupil</translation>
    </message>
    <message>
        <source>имя или учётная запись</source>
        <translation>name or account</translation>
    </message>
    <message>
        <source>Тест</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>&amp;С:</source>
        <translation>&amp;From:</translation>
    </message>
    <message>
        <source>по:</source>
        <translation>to:</translation>
    </message>
    <message>
        <source>&amp;Класс:</source>
        <translation>&amp;Class:</translation>
    </message>
    <message>
        <source>&amp;Ученик:</source>
        <translation>&amp;Pupil:</translation>
    </message>
    <message>
        <source>Т&amp;ест:</source>
        <translation>T&amp;est:</translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Прочитать результаты заново (Ctrl+R)</source>
        <translation>Read the results again (Ctrl+R)</translation>
    </message>
    <message>
        <source>Чтение результатов</source>
        <translation>Reading the results</translation>
    </message>
    <message>
        <source>Прервать</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Прервать чтение результатов</source>
        <translation>Stop reading the results</translation>
    </message>
    <message>
        <source>Прервать чтение: останутся прочитанные попытки</source>
        <translation>Stop reading: the attempts read so far stay</translation>
    </message>
    <message>
        <source>Попытки</source>
        <translation>Attempts</translation>
    </message>
    <message>
        <source>Тест сводки</source>
        <translation>The summary&apos;s test</translation>
    </message>
    <message>
        <source>Распределение оценок</source>
        <translation>Distribution of marks</translation>
    </message>
    <message>
        <source>Сво&amp;дка</source>
        <translation>Su&amp;mmary</translation>
    </message>
    <message>
        <source>Анализ вопросов</source>
        <translation>Question analysis</translation>
    </message>
    <message>
        <source>Вопрос</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>Задан</source>
        <translation>Asked</translation>
    </message>
    <message>
        <source>Лёгкость</source>
        <translation>Facility</translation>
    </message>
    <message>
        <source>Различение</source>
        <translation>Discrimination</translation>
    </message>
    <message>
        <source>Вывод</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>Эффективность</source>
        <translation>Effectiveness</translation>
    </message>
    <message>
        <source>Нет ответа</source>
        <translation>No answer</translation>
    </message>
    <message>
        <source>Отметка</source>
        <translation>Flag</translation>
    </message>
    <message>
        <source>Лёгкость вопросов</source>
        <translation>Facility of the questions</translation>
    </message>
    <message>
        <source>&amp;Анализ вопросов</source>
        <translation>&amp;Question analysis</translation>
    </message>
    <message>
        <source>&amp;Открыть попытку</source>
        <translation>&amp;Open the attempt</translation>
    </message>
    <message>
        <source>Отчёт в &amp;браузере</source>
        <translation>Report in the &amp;browser</translation>
    </message>
    <message>
        <source>В &amp;CSV…</source>
        <translation>To &amp;CSV…</translation>
    </message>
    <message>
        <source>В &amp;Excel (.xlsx)…</source>
        <translation>To &amp;Excel (.xlsx)…</translation>
    </message>
    <message>
        <source>Попытки в CSV</source>
        <translation>Attempts to CSV</translation>
    </message>
    <message>
        <source>Попытки в таблицу</source>
        <translation>Attempts to a spreadsheet</translation>
    </message>
    <message>
        <source>Книга Excel (*.xlsx)</source>
        <translation>Excel workbook (*.xlsx)</translation>
    </message>
    <message>
        <source>Чтение результатов… прочитано %1 из %2</source>
        <translation>Reading the results… %1 of %2 read</translation>
    </message>
    <message>
        <source>Чтение результатов…</source>
        <translation>Reading the results…</translation>
    </message>
    <message>
        <source>; чтение прервано: прочитано %1 из %2, остальные не показаны</source>
        <translation>; reading stopped: %1 of %2 read, the others are not shown</translation>
    </message>
    <message>
        <source>все</source>
        <translation>all</translation>
    </message>
    <message>
        <source>%1: показано %2 из %3%4</source>
        <translation>%1: %2 of %3 shown%4</translation>
    </message>
    <message>
        <source>Результаты</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>Сводка не составлена: прервано.</source>
        <translation>No summary made: stopped.</translation>
    </message>
    <message>
        <source>Сводка не составлена. %1</source>
        <translation>No summary made. %1</translation>
    </message>
    <message>
        <source>Попыток не выбрано.</source>
        <translation>No attempts chosen.</translation>
    </message>
    <message>
        <source>Записано попыток: %1 в %2</source>
        <translation>Attempts written: %1 to %2</translation>
    </message>
    <message>
        <source>CSV не записан: %1</source>
        <translation>CSV not written: %1</translation>
    </message>
    <message>
        <source>Таблица не записана: %1</source>
        <translation>Spreadsheet not written: %1</translation>
    </message>
    <message>
        <source>Отчёт не записан в %1: %2</source>
        <translation>Report not written to %1: %2</translation>
    </message>
    <message>
        <source>Браузер не открылся. Отчёт записан в %1</source>
        <translation>The browser did not open. The report is written to %1</translation>
    </message>
    <message>
        <source>Отчёт открыт в браузере: %1</source>
        <translation>Report opened in the browser: %1</translation>
    </message>
    <message>
        <source>Попытка открывается…</source>
        <translation>Opening the attempt…</translation>
    </message>
    <message>
        <source>Этой попытки больше нет в базе результатов.</source>
        <translation>This attempt is no longer in the results database.</translation>
    </message>
    <message>
        <source>Попытка не прочитана: %1</source>
        <translation>The attempt was not read: %1</translation>
    </message>
    <message>
        <source>; ждут отправки в очереди службы проверки этого компьютера: %1</source>
        <translation>; waiting to be sent in this computer&apos;s checking service: %1</translation>
    </message>
</context>
<context>
    <name>teacher::TeacherWindow</name>
    <message>
        <source>Тест</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>&amp;Результаты</source>
        <translation>&amp;Results</translation>
    </message>
    <message>
        <source>&amp;Сохранить</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>Учительская</source>
        <translation>Teacher&apos;s room</translation>
    </message>
    <message>
        <source>«%1» не найдено</source>
        <translation>&quot;%1&quot; not found</translation>
    </message>
    <message>
        <source>Импорт вопросов из текста</source>
        <translation>Import questions from text</translation>
    </message>
    <message>
        <source>Тексты с вопросами (*.txt *.gift *.aiken);;Все файлы (*)</source>
        <translation>Texts of questions (*.txt *.gift *.aiken);;All files (*)</translation>
    </message>
    <message>
        <source>импорт</source>
        <translation>import</translation>
    </message>
    <message>
        <source>импорт вместо теста</source>
        <translation>import in place of the test</translation>
    </message>
    <message>
        <source>Свой текст (*.txt)</source>
        <translation>Native text (*.txt)</translation>
    </message>
    <message>
        <source>Aiken для платформ обучения (*.txt)</source>
        <translation>Aiken for learning platforms (*.txt)</translation>
    </message>
    <message>
        <source>GIFT для платформ обучения (*.gift *.txt)</source>
        <translation>GIFT for learning platforms (*.gift *.txt)</translation>
    </message>
    <message>
        <source>Экспорт теста в текст</source>
        <translation>Export the test to text</translation>
    </message>
    <message>
        <source>/вопросы.txt</source>
        <translation>/questions.txt</translation>
    </message>
    <message>
        <source>Записано вопросов: %1 в %2</source>
        <translation>Questions written: %1 to %2</translation>
    </message>
    <message>
        <source>Записано вопросов: %1; не записано: %2, их в %3 не сказать.</source>
        <translation>Questions written: %1; not written: %2, which %3 cannot say.</translation>
    </message>
    <message>
        <source>копия %1</source>
        <translation>copy %1</translation>
    </message>
    <message>
        <source>Копия %1 возвращена в окно; сохраните тест, и нынешний останется копией.</source>
        <translation>Copy %1 is back in the window; save the test, and the current one stays as a copy.</translation>
    </message>
    <message>
        <source>Сохранено: вопросов %1, прежний тест — копия 1</source>
        <translation>Saved: %1 questions, the former test is copy 1</translation>
    </message>
    <message>
        <source>Параметры экзамена сохранены в %1</source>
        <translation>Exam options saved in %1</translation>
    </message>
    <message>
        <source>Тест изменён на диске после того, как вы его открыли (другим учителем или импортом). Ничего не записано.</source>
        <translation>The test was changed on disk after you opened it (by another teacher or an import). Nothing was written.</translation>
    </message>
    <message>
        <source>Перечитать тест с диска (ваши правки пропадут) или сохранить ваш вариант в другой файл?</source>
        <translation>Read the test again from disk (your edits will be lost) or save your version to another file?</translation>
    </message>
    <message>
        <source>&amp;Перечитать</source>
        <translation>&amp;Read again</translation>
    </message>
    <message>
        <source>&amp;Сохранить копию…</source>
        <translation>&amp;Save a copy…</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Сохранить копию теста</source>
        <translation>Save a copy of the test</translation>
    </message>
    <message>
        <source>Тесты (*.rec);;Все файлы (*)</source>
        <translation>Tests (*.rec);;All files (*)</translation>
    </message>
    <message>
        <source>Копия сохранена: %1</source>
        <translation>Copy saved: %1</translation>
    </message>
    <message>
        <source>В тесте есть несохранённые правки. Сохранить их?</source>
        <translation>The test has unsaved edits. Save them?</translation>
    </message>
    <message>
        <source>&amp;Не сохранять</source>
        <translation>Do&amp;n&apos;t save</translation>
    </message>
</context>
<context>
    <name>teacher::TestDocument</name>
    <message>
        <source>параметры экзамена</source>
        <translation>exam options</translation>
    </message>
    <message>
        <source>В конце файла %1 байт — часть записи; при сохранении её не будет.</source>
        <translation>%1 bytes at the end of the file are part of a record; saving drops them.</translation>
    </message>
    <message>
        <source>Тест %1 не открыть: %2</source>
        <translation>The test %1 cannot be opened: %2</translation>
    </message>
</context>
<context>
    <name>teacher::WorkspaceActions</name>
    <message>
        <source>&amp;Сохранить</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>&amp;Закрыть</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>&amp;Импорт из текста…</source>
        <translation>&amp;Import from text…</translation>
    </message>
    <message>
        <source>&amp;Экспорт в текст…</source>
        <translation>&amp;Export to text…</translation>
    </message>
    <message>
        <source>&amp;Копии теста…</source>
        <translation>Test &amp;copies…</translation>
    </message>
    <message>
        <source>&amp;Отменить</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>&amp;Повторить</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>&amp;Новый вопрос в конце</source>
        <translation>&amp;New question at the end</translation>
    </message>
    <message>
        <source>&amp;Вставить вопрос перед выбранным</source>
        <translation>&amp;Insert a question before the chosen one</translation>
    </message>
    <message>
        <source>&amp;Дублировать</source>
        <translation>D&amp;uplicate</translation>
    </message>
    <message>
        <source>&amp;Удалить</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>В&amp;ыше</source>
        <translation>U&amp;p</translation>
    </message>
    <message>
        <source>Н&amp;иже</source>
        <translation>Do&amp;wn</translation>
    </message>
    <message>
        <source>&amp;Найти…</source>
        <translation>&amp;Find…</translation>
    </message>
    <message>
        <source>&amp;Попробовать</source>
        <translation>&amp;Try out</translation>
    </message>
    <message>
        <source>Пройти тест в окне опроса, как ученик, с несохранёнными правками; результат не записывается</source>
        <translation>Take the test in the quiz window as a pupil would, with the unsaved edits; the result is not recorded</translation>
    </message>
    <message>
        <source>Параметры &amp;экзамена…</source>
        <translation>E&amp;xam options…</translation>
    </message>
    <message>
        <source>Перемешивание вопросов и ответов, выбор части вопросов, время на тест</source>
        <translation>Shuffling questions and answers, drawing part of the questions, time for the test</translation>
    </message>
    <message>
        <source>Найти &amp;далее</source>
        <translation>Find &amp;next</translation>
    </message>
    <message>
        <source>&amp;Файл</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Правка</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>&amp;Тест</source>
        <translation>&amp;Test</translation>
    </message>
    <message>
        <source>Вопросы</source>
        <translation>Questions</translation>
    </message>
    <message>
        <source>Найти в вопросах и ответах</source>
        <translation>Find in questions and answers</translation>
    </message>
    <message>
        <source>Найти</source>
        <translation>Find</translation>
    </message>
</context>
</TS>
