<?xml version="1.0" encoding="UTF-8"?>
<PlotDocument version="1">
 <row PlotIndex="1" FileName="plot.TS" UserTitle="Headache: Drug A/B" UserText="First line&#13;&#10;Second line, tab&#9;here, ümlaut and ✓" ConGraph="-1" MajorItem="Headache" TimeSeriesCount0="2" TimeSeriesCount1="1" MajorItemDateTimeWindow="All" SiteName="Trial &amp; &lt;Site&gt; &quot;North&quot;" SiteID="{0A1B2C3D-0000-4000-8000-000000000001}" DBModTime="2024-03-05T14:30:07" DBModDescription="Merged reports.txt" DBAddTime="1899-12-29T00:00:00" DBAddDescription="">
  <MajorItemDateSelections>
   <row parentkey="1" Selected="0" DateGroupCode="0" Date="20010101"/>
   <row parentkey="1" Selected="1" DateGroupCode="1" Date="20011231"/>
  </MajorItemDateSelections>
  <PlotInfo>
   <row InfoIndex="1" parentkey="1" ScatterGraph="false" ManualOutliers="false" ScatterConGraph="false" ScatterAxisCon="" ScatterAxisWell="">
    <Axes>
     <row AxisIndex="1" parentkey="1" ShowAxis="true" Min="0" ManualMinVal="0" MinVal="0" Max="3" ManualMaxVal="125.5" MaxVal="125.5" Ticks="1" ManualTicksVal="7.5" TicksVal="5" Units="reports" AxisNumber="2" ShowRegressionLine="false" RegressionSlope="1e-300" RegressionYIntercept="0" CorrelationCoefficient="-2">
      <YLabel>
       <row LabelIndex="0" parentkey="1" TickLabel="125.5"/>
       <row LabelIndex="1" parentkey="1" TickLabel="100"/>
       <row LabelIndex="2" parentkey="1" TickLabel="75"/>
       <row LabelIndex="3" parentkey="1" TickLabel="50"/>
       <row LabelIndex="4" parentkey="1" TickLabel="25"/>
       <row LabelIndex="5" parentkey="1" TickLabel="0"/>
      </YLabel>
     </row>
     <row AxisIndex="2" parentkey="1" ShowAxis="true" Min="2" ManualMinVal="0" MinVal="0.1" Max="2" ManualMaxVal="0" MaxVal="0.30000000000000004" Ticks="0" ManualTicksVal="0" TicksVal="0" Units="" AxisNumber="1" ShowRegressionLine="false" RegressionSlope="0" RegressionYIntercept="0" CorrelationCoefficient="0">
      <YLabel>
       <row LabelIndex="0" parentkey="2" TickLabel="0.3"/>
       <row LabelIndex="1" parentkey="2" TickLabel="0.1"/>
      </YLabel>
     </row>
     <row AxisIndex="3" parentkey="1" ShowAxis="false" Min="0" ManualMinVal="0" MinVal="0" Max="0" ManualMaxVal="0" MaxVal="0" Ticks="0" ManualTicksVal="0" TicksVal="0" Units="x" AxisNumber="0" ShowRegressionLine="false" RegressionSlope="0" RegressionYIntercept="0" CorrelationCoefficient="0">
      <YLabel/>
     </row>
    </Axes>
    <TimeAxis>
     <row AxisIndex="1" parentkey="1" TimeEntry="3" TimeMonthStart="1" TimeYearStart="2001" TimeMonthEnd="12" TimeYearEnd="2002" MinVal="2001.0027397260274" MaxVal="2003" TimeTicks="0" ManualTimeTicksVal="10" TimeTicksVal="8">
      <XLabel1>
       <row LabelIndex="0" parentkey="1" TickLabel="jan"/>
       <row LabelIndex="1" parentkey="1" TickLabel="apr"/>
       <row LabelIndex="2" parentkey="1" TickLabel="jul"/>
      </XLabel1>
      <XLabel2>
       <row LabelIndex="0" parentkey="1" TickLabel="2001"/>
      </XLabel2>
     </row>
    </TimeAxis>
   </row>
  </PlotInfo>
  <TimeSeriesLines>
   <row LineIndex="-1" parentkey="1" Colour="1020" Symbol="1283" Line="0" Position="3" Constituent="Headache&#9;'Migraine','Cluster'" Well="Drug C" Units="reports" ContainsData="true" ShowRegressionLine="true" RegressionSlope="0.6333333333333333" RegressionYIntercept="-7.5e-07" CorrelationCoefficient="0.87654321" DateTimeWindow="All">
    <Points>
     <row PointIndex="1" parentkey="-1" Status="1" Concentration="4.1" RawDate="20010215" DecimalDate="2001.123287671233"/>
     <row PointIndex="2" parentkey="-1" Status="2" Concentration="5.2" RawDate="20010315" DecimalDate="2001.2082191780821"/>
    </Points>
    <DateSelections>
     <row parentkey="-1" Selected="0" DateGroupCode="0" Date="20010115"/>
     <row parentkey="-1" Selected="1" DateGroupCode="1" Date="20010215"/>
     <row parentkey="-1" Selected="0" DateGroupCode="2" Date="20010315"/>
    </DateSelections>
    <DBSamples>
     <row parentkey="-1" chkIncludeSample="true" Well="Drug C" Date="20010101" Constituent="Headache&#9;'Migraine','Cluster'" Result="3" Limit="1000" boolDetected="false" boolOutlier="false"/>
     <row parentkey="-1" chkIncludeSample="true" Well="Drug C" Date="20010202" Constituent="Headache&#9;'Migraine','Cluster'" Unit="reports" Result="10" Limit="1001" boolDetected="true" boolOutlier="false"/>
     <row parentkey="-1" chkIncludeSample="true" Well="Drug C" Date="20010303" Constituent="Headache&#9;'Migraine','Cluster'" Unit="reports" Result="17" Limit="1002" boolDetected="true" boolOutlier="false"/>
    </DBSamples>
   </row>
   <row LineIndex="1" parentkey="1" Colour="510" Symbol="1281" Line="1" Position="1" Constituent="Headache" Well="Drug A" Units="reports" ContainsData="true" ShowRegressionLine="true" RegressionSlope="0.43333333333333335" RegressionYIntercept="-2.5e-07" CorrelationCoefficient="0.87654321" DateTimeWindow="All">
    <Points>
     <row PointIndex="1" parentkey="1" Status="1" Concentration="2.1" RawDate="20010215" DecimalDate="2001.123287671233"/>
     <row PointIndex="2" parentkey="1" Status="2" Concentration="3.2" RawDate="20010315" DecimalDate="2001.2082191780821"/>
     <row PointIndex="3" parentkey="1" Status="0" Concentration="4.300000000000001" RawDate="20010415" DecimalDate="2001.2931506849316"/>
    </Points>
    <DateSelections>
     <row parentkey="1" Selected="0" DateGroupCode="0" Date="20010115"/>
     <row parentkey="1" Selected="1" DateGroupCode="1" Date="20010215"/>
     <row parentkey="1" Selected="0" DateGroupCode="2" Date="20010315"/>
    </DateSelections>
    <DBSamples>
     <row parentkey="1" chkIncludeSample="true" Well="Drug A" Date="20010101" Constituent="Headache" Result="1" Limit="1000" boolDetected="false" boolOutlier="false"/>
     <row parentkey="1" chkIncludeSample="true" Well="Drug A" Date="20010202" Constituent="Headache" Unit="reports" Result="8" Limit="1001" boolDetected="true" boolOutlier="false"/>
     <row parentkey="1" chkIncludeSample="true" Well="Drug A" Date="20010303" Constituent="Headache" Unit="reports" Result="15" Limit="1002" boolDetected="true" boolOutlier="false"/>
     <row parentkey="1" chkIncludeSample="false" Well="Drug A" Date="20010404" Constituent="Headache" Result="22" Limit="1003" boolDetected="true" boolOutlier="false"/>
    </DBSamples>
   </row>
   <row LineIndex="2" parentkey="1" Colour="765" Symbol="1282" Line="2" Position="2" Constituent="Headache" Well="Drug B" Units="reports" ContainsData="false" ShowRegressionLine="false" RegressionSlope="0.5333333333333333" RegressionYIntercept="-5e-07" CorrelationCoefficient="-2" DateTimeWindow="All">
    <Points/>
    <DateSelections>
     <row parentkey="2" Selected="0" DateGroupCode="0" Date="20010115"/>
     <row parentkey="2" Selected="1" DateGroupCode="1" Date="20010215"/>
     <row parentkey="2" Selected="0" DateGroupCode="2" Date="20010315"/>
    </DateSelections>
    <DBSamples>
     <row parentkey="2" chkIncludeSample="true" Well="Drug B" Date="20010101" Constituent="Headache" Result="2" Limit="1000" boolDetected="false" boolOutlier="false"/>
    </DBSamples>
   </row>
  </TimeSeriesLines>
  <ScatterLines/>
 </row>
</PlotDocument>
