<?xml version="1.0" encoding="UTF-8"?>
<PlotDocument version="1">
 <row PlotIndex="1" FileName="plot.SP" UserTitle="Scatter" UserText="" ConGraph="0" MajorItem="Drug A" TimeSeriesCount0="1" TimeSeriesCount1="0" MajorItemDateTimeWindow="" SiteName="Trial &amp; &lt;Site&gt; &quot;North&quot;" SiteID="{0A1B2C3D-0000-4000-8000-000000000001}" DBModTime="2024-03-05T14:30:07" DBModDescription="Merged reports.txt" DBAddTime="1899-12-29T00:00:00" DBAddDescription="">
  <MajorItemDateSelections>
   <row parentkey="1" Selected="0" DateGroupCode="0" Date="20010101"/>
  </MajorItemDateSelections>
  <PlotInfo>
   <row InfoIndex="1" parentkey="1" ScatterGraph="true" ManualOutliers="true" ScatterConGraph="true" ScatterAxisCon="Nausea" ScatterAxisWell="">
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
   <row LineIndex="1" parentkey="1" Colour="1275" Symbol="1284" Line="1" Position="4" Constituent="Headache" Well="Drug A" Units="reports" ContainsData="true" ShowRegressionLine="false" RegressionSlope="0.7333333333333334" RegressionYIntercept="-1e-06" CorrelationCoefficient="0.87654321" DateTimeWindow="All">
    <Points>
     <row PointIndex="1" parentkey="1" Status="1" Concentration="5.1" RawDate="20010215" DecimalDate="2001.123287671233"/>
     <row PointIndex="2" parentkey="1" Status="2" Concentration="6.2" RawDate="20010315" DecimalDate="2001.2082191780821"/>
    </Points>
    <DateSelections>
     <row parentkey="1" Selected="0" DateGroupCode="0" Date="20010101"/>
    </DateSelections>
    <DBSamples>
     <row parentkey="1" chkIncludeSample="true" Well="Drug A" Date="20010101" Constituent="Headache" Result="4" Limit="1000" boolDetected="false" boolOutlier="false"/>
     <row parentkey="1" chkIncludeSample="true" Well="Drug A" Date="20010202" Constituent="Headache" Unit="reports" Result="11" Limit="1001" boolDetected="true" boolOutlier="false"/>
     <row parentkey="1" chkIncludeSample="true" Well="Drug A" Date="20010303" Constituent="Headache" Unit="reports" Result="18" Limit="1002" boolDetected="true" boolOutlier="false"/>
    </DBSamples>
   </row>
  </TimeSeriesLines>
  <ScatterLines>
   <row LineIndex="1" parentkey="1" Colour="1530" Symbol="1285" Line="2" Position="5" Constituent="Nausea" Well="Drug A" Units="reports" ContainsData="true" ShowRegressionLine="true" RegressionSlope="0.8333333333333333" RegressionYIntercept="-1.2499999999999999e-06" CorrelationCoefficient="0.87654321" DateTimeWindow="All">
    <Points>
     <row PointIndex="1" parentkey="1" Status="1" Concentration="6.1" RawDate="20010215" DecimalDate="2001.123287671233"/>
     <row PointIndex="2" parentkey="1" Status="2" Concentration="7.2" RawDate="20010315" DecimalDate="2001.2082191780821"/>
    </Points>
    <DateSelections>
     <row parentkey="1" Selected="0" DateGroupCode="0" Date="20010101"/>
    </DateSelections>
    <DBSamples>
     <row parentkey="1" chkIncludeSample="true" Well="Drug A" Date="20010101" Constituent="Nausea" Result="5" Limit="1000" boolDetected="false" boolOutlier="false"/>
     <row parentkey="1" chkIncludeSample="true" Well="Drug A" Date="20010202" Constituent="Nausea" Unit="reports" Result="12" Limit="1001" boolDetected="true" boolOutlier="false"/>
     <row parentkey="1" chkIncludeSample="true" Well="Drug A" Date="20010303" Constituent="Nausea" Unit="reports" Result="19" Limit="1002" boolDetected="true" boolOutlier="false"/>
    </DBSamples>
   </row>
  </ScatterLines>
 </row>
</PlotDocument>
