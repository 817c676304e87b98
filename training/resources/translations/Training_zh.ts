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
    <name>HolisticPerceptionWindow</name>
    <message>
        <source>Holistic Perception course</source>
        <translation>整体感知</translation>
    </message>
</context>
<context>
    <name>ReadCombatWindow</name>
    <message>
        <source>read combat course</source>
        <translation>速读实战</translation>
    </message>
</context>
<context>
    <name>ReadExamWindow</name>
    <message>
        <source>read exam course</source>
        <translation>水平测试</translation>
    </message>
</context>
<context>
    <name>ReadExamQuestionWindow</name>
    <message>
        <source>anwser the readexam questions</source>
        <translation>水平测试答题卡</translation>
    </message>
    <message>
        <source>article questions</source>
        <translation>第一部分 文章测试题</translation>
    </message>
    <message>
        <source>blink questions</source>
        <translation>第二部分 闪读测试题</translation>
    </message>
</context>
<context>
    <name>JXTXWidget</name>
    <message>
        <source>jxtx text middle</source>
        <translation>为了获得良好的训练状态，达到最好的训练效果，在训练之前，
先做“慧眸达速读记忆静心调息”训练，忘记之前的烦恼和不安，
使我们的身心进入到放松平和而适度活跃的最佳学习状态。</translation>
    </message>
    <message>
        <source>jxtx text bottom</source>
        <translation>静心调息训练，不仅有助于产生α脑波，而且有助于集中精力。</translation>
    </message>
    <message>
        <source>jxtx button text</source>
        <translation>静心调息</translation>
    </message>
</context>
<context>
    <name>UpDownDataWidget</name>
    <message>
        <source>downData text top</source>
        <translation>上传本次训练数据，更新下一阶段训练课件</translation>
    </message>
    <message>
        <source>downData text middle</source>
        <translation>您已经按课程要求完成各项训练和测试，可以上传成绩并更新课件了！</translation>
    </message>
    <message>
        <source>downData text bottom</source>
        <translation>依据您上传的训练数据，升降级的评定由服务器配课系统自动完成，
请不要为了升级而刻意改变成绩，您应当上传真实的训练数据。</translation>
    </message>
    <message>
        <source>downData button text</source>
        <translation>上传更新</translation>
    </message>
</context>
<context>
    <name>VisitBbsWidget</name>
    <message>
        <source>bbs text middle</source>
        <translation>慧眸达交流论坛，是慧眸达与学员、学员与学员之间的互动交流平台。

学员可以互相交流心得、相互鼓励、传授训练经验、互相借鉴不断提高。
咨询老师司职于传道授业和解惑，为迷途者指点迷津、为落寞者鼓劲勉励、为成功者欢欣鼓舞……</translation>
    </message>
    <message>
        <source>bbs button text</source>
        <translation>访问论坛</translation>
    </message>
</context>
<context>
    <name>VisitWebsiteWidget</name>
    <message>
        <source>website text middle</source>
        <translation>慧眸达快速阅读记忆训练网（%1）是慧眸达公司的官方网站。

慧眸达是全国最大、最具影响力的速读记忆训练软件提供商。
慧眸达通过网站向全社会宣传速读记忆知识，并提供各种与快速阅读和记忆有关的信息。</translation>
    </message>
    <message>
        <source>website button text</source>
        <translation>访问网站</translation>
    </message>
</context>
<context>
    <name>XLXZWidget</name>
    <message>
        <source>create magic</source>
        <translation>创造人生奇迹</translation>
    </message>
    <message>
        <source>zodidavod theory</source>
        <translation>超级速读原理</translation>
    </message>
    <message>
        <source>memory theory</source>
        <translation>超级记忆原理</translation>
    </message>
    <message>
        <source>software advantage</source>
        <translation>本软件的优势</translation>
    </message>
    <message>
        <source>about vemo</source>
        <translation>关于慧眸达</translation>
    </message>
    <message>
        <source>FAQ</source>
        <translation>常见问题解答</translation>
    </message>
</context>
</TS>
