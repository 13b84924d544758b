<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>desktop::CommandBarView</name>
    <message>
        <location filename="../command_bar_view.cpp" line="160"/>
        <source>Delete Toolbar “%1”</source>
        <translation>删除工具栏“%1”</translation>
    </message>
    <message>
        <location filename="../command_bar_view.cpp" line="165"/>
        <source>Delete the toolbar “%1” and its buttons?

An add-in&apos;s toolbar can be brought back under View › Toolbars.</source>
        <translation>删除工具栏“%1”及其按钮？

加载项的工具栏可在 视图 › 工具栏 中恢复。</translation>
    </message>
</context>
<context>
    <name>desktop::FileErrors</name>
    <message>
        <location filename="../file_errors.cpp" line="40"/>
        <source>the folder it would be saved in does not exist</source>
        <translation>要保存到的文件夹不存在</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="41"/>
        <source>there is no such file</source>
        <translation>没有这个文件</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="43"/>
        <source>you are not allowed to write there</source>
        <translation>没有在那里写入的权限</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="44"/>
        <source>you are not allowed to read it</source>
        <translation>没有读取它的权限</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="45"/>
        <source>the disk it is on can only be read</source>
        <translation>它所在的磁盘只能读取</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="46"/>
        <source>the disk is full</source>
        <translation>磁盘已满</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="47"/>
        <source>it is a folder, not a file</source>
        <translation>这是文件夹，不是文件</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="49"/>
        <source>it is not an ordinary file</source>
        <translation>这不是普通文件</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="50"/>
        <source>the file is empty</source>
        <translation>文件是空的</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="52"/>
        <source>the file is incomplete: it begins as a .docx document but its end is missing, as when a download or a copy stopped early</source>
        <translation>文件不完整：开头是 .docx 文档，但缺了结尾，像是下载或复制中途停止了</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="56"/>
        <source>the file is damaged: its .docx archive is not whole</source>
        <translation>文件已损坏：其 .docx 压缩包不完整</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="58"/>
        <source>the document is protected by a password; remove the password in the word processor and save it again</source>
        <translation>文档设有密码保护；请在文字处理软件中取消密码后重新保存</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="62"/>
        <source>it is a Word document in the old format (.doc); save it as .docx in the word processor first</source>
        <translation>这是旧格式（.doc）的文档；请先在文字处理软件中另存为 .docx</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="65"/>
        <source>it is not a .docx document</source>
        <translation>这不是 .docx 文档</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="67"/>
        <source>it is neither a .docx document nor a text file</source>
        <translation>既不是 .docx 文档，也不是文本文件</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="69"/>
        <source>it is a package of another kind, not a word-processing document</source>
        <translation>这是其他类型的文件包，不是文字处理文档</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="71"/>
        <source>its text is in an encoding that cannot be read (UTF-8, UTF-16 and GB18030 can)</source>
        <translation>文字的编码无法读取（可读取 UTF-8、UTF-16 和 GB18030）</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="73"/>
        <source>it is larger than a document can be</source>
        <translation>超出了一个文档所能容纳的大小</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="76"/>
        <source>the document is damaged and cannot be read</source>
        <translation>文档已损坏，无法读取</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="78"/>
        <source>no file can be written there</source>
        <translation>无法在那里写入文件</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="80"/>
        <source>the file cannot be written</source>
        <translation>无法写入文件</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="81"/>
        <source>the file cannot be read</source>
        <translation>无法读取文件</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="82"/>
        <source>something went wrong</source>
        <translation>出现了错误</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="89"/>
        <source>Cannot open “%1”: %2.</source>
        <translation>无法打开“%1”：%2。</translation>
    </message>
    <message>
        <location filename="../file_errors.cpp" line="94"/>
        <source>Cannot save “%1”: %2.</source>
        <translation>无法保存“%1”：%2。</translation>
    </message>
</context>
<context>
    <name>desktop::MainWindow</name>
    <message>
        <location filename="../main_window.cpp" line="52"/>
        <source>Pasted text</source>
        <translation>粘贴的文本</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="107"/>
        <source>Ready</source>
        <translation>就绪</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="125"/>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="126"/>
        <source>&amp;New</source>
        <translation>新建(&amp;N)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="130"/>
        <source>New from &amp;Clipboard</source>
        <translation>从剪贴板新建(&amp;B)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="134"/>
        <source>&amp;Open...</source>
        <translation>打开(&amp;O)...</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="135"/>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="138"/>
        <source>Save &amp;As...</source>
        <translation>另存为(&amp;A)...</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="141"/>
        <source>E&amp;xit</source>
        <translation>退出(&amp;X)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="143"/>
        <source>&amp;Edit</source>
        <translation>编辑(&amp;E)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="144"/>
        <source>&amp;Undo Conversion</source>
        <translation>撤销转换(&amp;U)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="150"/>
        <source>&amp;Paste</source>
        <translation>粘贴(&amp;P)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="153"/>
        <source>Paste a copied answer as a new document (Ctrl+V)</source>
        <translation>把复制的回答粘贴为新文档 (Ctrl+V)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="156"/>
        <source>&amp;View</source>
        <translation>视图(&amp;V)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="157"/>
        <source>Go to &amp;Beginning</source>
        <translation>转到开头(&amp;B)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="160"/>
        <source>Go to &amp;End</source>
        <translation>转到结尾(&amp;E)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="164"/>
        <source>&amp;Toolbars</source>
        <translation>工具栏(&amp;T)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="170"/>
        <source>&amp;Help</source>
        <translation>帮助(&amp;H)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="171"/>
        <source>&amp;About</source>
        <translation>关于(&amp;A)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="174"/>
        <source>About Vantrel</source>
        <translation>关于 Vantrel</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="175"/>
        <source>&lt;b&gt;Vantrel&lt;/b&gt; %1&lt;br&gt;Turns the Markdown written in a document into the document&apos;s own formatting.&lt;br&gt;A viewer with conversion, not an editor: open a document, convert it, check it, save it.&lt;br&gt;&lt;br&gt;Add-in: %2 (%3), %4</source>
        <translation>&lt;b&gt;Vantrel&lt;/b&gt; %1&lt;br&gt;把文档中的 Markdown 标记转换为文档自己的格式。&lt;br&gt;这是带转换功能的查看器，不是编辑器：打开文档，转换，检查，保存。&lt;br&gt;&lt;br&gt;加载项: %2 (%3), %4</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="181"/>
        <source>Standard</source>
        <translation>常用</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="198"/>
        <source>The add-in “%1” could not be connected: %2</source>
        <translation>加载项“%1”未能连接：%2</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="209"/>
        <source>The add-in “%1” could not be disconnected: %2</source>
        <translation>加载项“%1”未能断开：%2</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="216"/>
        <source>Document1</source>
        <translation>文档1</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="240"/>
        <source>To begin, bring in a document:

• paste an answer copied from a chat (Ctrl+V, or the Paste button),
• drop a file or text on this window, or
• open a .docx, .md or .txt file (Ctrl+O).

Then press Vantrel, choose what to convert and press OK.</source>
        <translation>开始时先放入文档：

• 粘贴从聊天中复制的回答（Ctrl+V，或“粘贴”按钮），
• 把文件或文字拖到本窗口，或
• 打开 .docx、.md 或 .txt 文件（Ctrl+O）。

然后按 Vantrel，选好要转换的类型，再按确定。</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="267"/>
        <source>The clipboard holds no text to paste</source>
        <translation>剪贴板里没有可粘贴的文字</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="280"/>
        <source>The pasted text cannot be shown: %1.</source>
        <translation>无法显示粘贴的文字：%1。</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="387"/>
        <source>This conversion cannot be undone: %1.</source>
        <translation>本次转换无法撤销：%1。</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="420"/>
        <source>Cannot undo the conversion: %1.</source>
        <translation>无法撤销转换：%1。</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="291"/>
        <source>Pasted as a new document: press Vantrel and OK to convert it, then Save</source>
        <translation>已粘贴为新文档：按 Vantrel 和确定进行转换，然后保存</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="299"/>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="299"/>
        <source>Documents (*.docx *.md *.markdown *.txt);;All files (*)</source>
        <translation>文档 (*.docx *.md *.markdown *.txt);;所有文件 (*)</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="314"/>
        <source>Opened %1</source>
        <translation>已打开 %1</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="328"/>
        <source>Save As</source>
        <translation>另存为</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="328"/>
        <source>Word documents (*.docx)</source>
        <translation>Word 文档 (*.docx)</translation>
    </message>
    <message numerus="yes">
        <location filename="../main_window.cpp" line="346"/>
        <source>“%1” has %n other name(s) (hard links) that still hold the document as it was before this save.</source>
        <translation>
            <numerusform>“%1”还有 %n 个其他名称（硬链接），它们仍是这次保存之前的文档。</numerusform>
        </translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="347"/>
        <source>Saved %1</source>
        <translation>已保存 %1</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="355"/>
        <source>Save the changes to “%1”?</source>
        <translation>是否保存对“%1”的更改？</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="405"/>
        <source>Conversion cancelled before anything was converted.</source>
        <translation>转换已取消，文档未作任何改动。</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="408"/>
        <source>Nothing was converted: the document holds no Markdown of the kinds ticked.</source>
        <translation>没有可转换的内容：文档里没有所选类型的 Markdown 标记。</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="431"/>
        <source>Conversion undone</source>
        <translation>已撤销转换</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="443"/>
        <source>Closing once the conversion has finished</source>
        <translation>转换结束后关闭</translation>
    </message>
    <message>
        <location filename="../main_window.cpp" line="403"/>
        <source>Conversion cancelled: the steps done before stay; Edit › Undo Conversion restores the document.</source>
        <translation>转换已取消：已完成的步骤保留；编辑 › 撤销转换 可恢复文档。</translation>
    </message>
</context>
<context>
    <name>desktop::PreviewView</name>
    <message>
        <location filename="../preview.cpp" line="601"/>
        <source>picture</source>
        <translation>图片</translation>
    </message>
    <message>
        <location filename="../preview.cpp" line="636"/>
        <source>Kept in the document, not drawn here: %1</source>
        <translation>文档中保留着，这里未画出：%1</translation>
    </message>
    <message>
        <location filename="../kept_markup.cpp" line="247"/>
        <source>markup</source>
        <translation>标记</translation>
    </message>
    <message>
        <location filename="../kept_markup.cpp" line="319"/>
        <source>note</source>
        <translation>注</translation>
    </message>
    <message>
        <location filename="../kept_markup.cpp" line="326"/>
        <source>drawing</source>
        <translation>图形</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <location filename="../main.cpp" line="22"/>
        <source>Vantrel: Markdown in a document becomes its own formatting.</source>
        <translation>Vantrel：把文档中的 Markdown 标记变成文档自己的格式。</translation>
    </message>
    <message>
        <location filename="../main.cpp" line="27"/>
        <source>A .docx, .md or .txt file to open.</source>
        <translation>要打开的 .docx、.md 或 .txt 文件。</translation>
    </message>
</context>
</TS>
