<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>desktop::CommandBarView</name>
    <message>
        <source>Delete Toolbar “%1”</source>
        <translation>删除工具栏“%1”</translation>
    </message>
    <message>
        <source>Delete the toolbar “%1” and its buttons?

An add-in&apos;s toolbar can be brought back under View › Toolbars.</source>
        <translation>删除工具栏“%1”及其按钮？

加载项的工具栏可在 视图 › 工具栏 中恢复。</translation>
    </message>
</context>
<context>
    <name>desktop::MainWindow</name>
    <message>
        <source>Ready</source>
        <translation>就绪</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>新建(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>打开(&amp;O)...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>另存为(&amp;A)...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>退出(&amp;X)</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>编辑(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Undo Conversion</source>
        <translation>撤销转换(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>视图(&amp;V)</translation>
    </message>
    <message>
        <source>&amp;Toolbars</source>
        <translation>工具栏(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>帮助(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>关于(&amp;A)</translation>
    </message>
    <message>
        <source>About Vantrel</source>
        <translation>关于 Vantrel</translation>
    </message>
    <message>
        <source>&lt;b&gt;Vantrel&lt;/b&gt; %1&lt;br&gt;Turns the Markdown written in a document into the document&apos;s own formatting.&lt;br&gt;A viewer with conversion, not an editor: open a document, convert it, check it, save it.&lt;br&gt;&lt;br&gt;Add-in: %2 (%3), %4</source>
        <translation>&lt;b&gt;Vantrel&lt;/b&gt; %1&lt;br&gt;把文档中的 Markdown 标记转换为文档自己的格式。&lt;br&gt;这是带转换功能的查看器，不是编辑器：打开文档，转换，检查，保存。&lt;br&gt;&lt;br&gt;加载项: %2 (%3), %4</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>常用</translation>
    </message>
    <message>
        <source>The add-in “%1” could not be connected: %2</source>
        <translation>加载项“%1”未能连接: %2</translation>
    </message>
    <message>
        <source>The add-in “%1” could not be disconnected: %2</source>
        <translation>加载项“%1”未能断开: %2</translation>
    </message>
    <message>
        <source>Document1</source>
        <translation>文档1</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>Documents (*.docx *.md *.markdown *.txt);;All files (*)</source>
        <translation>文档 (*.docx *.md *.markdown *.txt);;所有文件 (*)</translation>
    </message>
    <message>
        <source>Cannot open “%1”: %2</source>
        <translation>无法打开“%1”: %2</translation>
    </message>
    <message>
        <source>Opened %1</source>
        <translation>已打开 %1</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>另存为</translation>
    </message>
    <message>
        <source>Word documents (*.docx)</source>
        <translation>Word 文档 (*.docx)</translation>
    </message>
    <message>
        <source>Cannot save “%1”: %2</source>
        <translation>无法保存“%1”: %2</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>已保存 %1</translation>
    </message>
    <message>
        <source>Save the changes to “%1”?</source>
        <translation>是否保存对“%1”的更改？</translation>
    </message>
    <message>
        <source>This conversion cannot be undone: %1</source>
        <translation>本次转换无法撤销: %1</translation>
    </message>
    <message>
        <source>Cannot undo the conversion: %1</source>
        <translation>无法撤销转换: %1</translation>
    </message>
    <message>
        <source>Conversion undone</source>
        <translation>已撤销转换</translation>
    </message>
    <message>
        <source>Closing once the conversion has finished</source>
        <translation>转换结束后关闭</translation>
    </message>
    <message>
        <source>Conversion cancelled: the steps done before stay; Edit › Undo Conversion restores the document.</source>
        <translation>转换已取消：已完成的步骤保留；编辑 › 撤销转换 可恢复文档。</translation>
    </message>
</context>
<context>
    <name>desktop::PreviewView</name>
    <message>
        <source>[picture]</source>
        <translation>[图片]</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Vantrel: Markdown in a document becomes its own formatting.</source>
        <translation>Vantrel：把文档中的 Markdown 标记变成文档自己的格式。</translation>
    </message>
    <message>
        <source>A .docx, .md or .txt file to open.</source>
        <translation>要打开的 .docx、.md 或 .txt 文件。</translation>
    </message>
</context>
</TS>
