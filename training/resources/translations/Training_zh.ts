<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AppConst</name>
    <message>
        <source>applicationName</source>
        <translation>慧眸达速读记忆训练系统</translation>
    </message>
</context>
<context>
    <name>BaseReadTrainWindow</name>
    <message>
        <source>hide right column</source>
        <translation>隐藏侧边栏&lt;br&gt;单击侧边栏可恢复显示</translation>
    </message>
    <message>
        <source>show right column</source>
        <translation>显示侧边栏</translation>
    </message>
    <message>
        <source>pre button text</source>
        <translation>上一练习</translation>
    </message>
    <message>
        <source>next button text</source>
        <translation>下一练习</translation>
    </message>
    <message>
        <source>start button text</source>
        <translation>开始训练</translation>
    </message>
    <message>
        <source>pause button text</source>
        <translation>暂      停</translation>
    </message>
    <message>
        <source>close button text</source>
        <translation>返      回</translation>
    </message>
</context>
<context>
    <name>LoginWindow</name>
    <message>
        <source>login</source>
        <translation>登录</translation>
    </message>
    <message>
        <source>input account</source>
        <translation>帐号</translation>
    </message>
    <message>
        <source>input password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>register account</source>
        <translation>注册帐号</translation>
    </message>
    <message>
        <source>find password</source>
        <translation>找回密码</translation>
    </message>
    <message>
        <source>remember password</source>
        <translation>记住密码</translation>
    </message>
    <message>
        <source>auto login</source>
        <translation>自动登录</translation>
    </message>
    <message>
        <source>btnlogin</source>
        <translation>登    录</translation>
    </message>
    <message>
        <source>version</source>
        <translation>版本</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>shouye</source>
        <translation>我的桌面</translation>
    </message>
    <message>
        <source>xlxz</source>
        <translation>训练讲堂</translation>
    </message>
    <message>
        <source>fwwz</source>
        <translation>访问网站</translation>
    </message>
    <message>
        <source>jllt</source>
        <translation>交流论坛</translation>
    </message>
    <message>
        <source>jxtx</source>
        <translation>静心调息</translation>
    </message>
    <message>
        <source>sdxl</source>
        <translation>速读训练</translation>
    </message>
    <message>
        <source>jyxl</source>
        <translation>记忆训练</translation>
    </message>
    <message>
        <source>scgx</source>
        <translation>上传更新</translation>
    </message>
</context>
<context>
    <name>ShouYeWidget</name>
    <message>
        <source>welcome to enjoy vemo training</source>
        <translation>欢迎进入慧眸达速读记忆训练系统！祝您训练好成绩！</translation>
    </message>
    <message>
        <source>account</source>
        <translation>训练帐号</translation>
    </message>
    <message>
        <source>level</source>
        <translation>级别</translation>
    </message>
    <message>
        <source>speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>current training brief</source>
        <translation>当前训练概况</translation>
    </message>
    <message>
        <source>summary training data</source>
        <translation>训练数据统计</translation>
    </message>
</context>
<context>
    <name>TitleWidget</name>
    <message>
        <source>main menu</source>
        <translation>主菜单</translation>
    </message>
    <message>
        <source>minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>maximize</source>
        <translation>最大化</translation>
    </message>
    <message>
        <source>close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>VisionRangeWindow</name>
    <message>
        <source>vision range course</source>
        <translation>视幅扩展</translation>
    </message>
</context>
<context>
    <name>FocusMoveWindow</name>
    <message>
        <source>focus move course</source>
        <translation>焦点移动</translation>
    </message>
</context>
<context>
    <name>EliminatePronunciationWindow</name>
    <message>
        <source>Eliminate Pronunciation course</source>
        <translation>消除音读</translation>
    </message>
</context>
<context>
    <name>ReadCombatWindow</name>
    <message>
        <source>read combat course</source>
        <translation>速读实战</translation>
    </message>
</context>
</TS>
