<?xml version="1.0" encoding="UTF-8"?>
<!--
  The built-in printout layout: turns a printout model into painter commands.

  The command list must hold nothing but command elements (a text node
  between two commands is an unknown command), so every text below is
  written with xsl:text or xsl:value-of and the output is not indented.
-->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:func="http://exslt.org/functions"
    xmlns:kvx="http://kavelstrom.org/xslt/extensions"
    xmlns:kv="http://kavelstrom.org/xslt/markup"
    extension-element-prefixes="func kvx"
    exclude-result-prefixes="kv">

  <xsl:output method="xml" encoding="UTF-8" indent="no"/>
  <xsl:strip-space elements="*"/>

  <xsl:variable name="language" select="string(/model/@layout-language)"/>
  <xsl:variable name="identifier" select="string(/model/identifier)"/>
  <xsl:variable name="report-type" select="string(/model/report-type)"/>
  <xsl:variable name="page-numbers" select="/model/@show-page-numbers = 'true'"/>
  <xsl:variable name="logo" select="/model/simple-data/logo"/>

  <!-- The text of the layout language: English, Swedish, else nothing. -->
  <func:function name="kv:langstr">
    <xsl:param name="en"/>
    <xsl:param name="sv"/>
    <xsl:choose>
      <xsl:when test="$language = 'en-uk'">
        <func:result select="string($en)"/>
      </xsl:when>
      <xsl:when test="$language = 'sv'">
        <func:result select="string($sv)"/>
      </xsl:when>
      <xsl:otherwise>
        <func:result select="''"/>
      </xsl:otherwise>
    </xsl:choose>
  </func:function>

  <!-- The close-ups and marks of a "marks-and-closeups" that carry a comment
       or a removal comment, in model order. -->
  <func:function name="kv:commented-items">
    <xsl:param name="items"/>
    <func:result select="$items/*[self::closeup or self::mark]
                                 [string(comment) != '' or string(removal-comment) != '']"/>
  </func:function>

  <!-- One of three texts, by the kinds of item that have comments: both,
       close-ups only, marks only. -->
  <func:function name="kv:by-commented-kinds">
    <xsl:param name="items"/>
    <xsl:param name="both"/>
    <xsl:param name="closeups-only"/>
    <xsl:param name="marks-only"/>
    <xsl:variable name="commented" select="kv:commented-items($items)"/>
    <xsl:variable name="closeups" select="boolean($commented[self::closeup])"/>
    <xsl:variable name="marks" select="boolean($commented[self::mark])"/>
    <xsl:choose>
      <xsl:when test="$closeups and $marks">
        <func:result select="$both"/>
      </xsl:when>
      <xsl:when test="$closeups">
        <func:result select="$closeups-only"/>
      </xsl:when>
      <xsl:otherwise>
        <func:result select="$marks-only"/>
      </xsl:otherwise>
    </xsl:choose>
  </func:function>

  <!-- The heading over the comments. -->
  <func:function name="kv:comments-heading">
    <xsl:param name="items"/>
    <func:result select="kv:by-commented-kinds($items,
        kv:langstr('Comments on marks and close-ups', 'Kommentarer till markeringar och närbilder'),
        kv:langstr('Comments on close-ups', 'Kommentarer till närbilder'),
        kv:langstr('Comments on marks', 'Kommentarer till markeringar'))"/>
  </func:function>

  <!-- The pointer to the text page when a view page leaves the comments out. -->
  <func:function name="kv:see-text-page">
    <xsl:param name="items"/>
    <func:result select="kv:by-commented-kinds($items,
        kv:langstr('See text page for comments on marks and close-ups.',
                   'Se textsida för kommentarer till markeringar och närbilder.'),
        kv:langstr('See text page for comments on close-ups.', 'Se textsida för kommentarer till närbilder.'),
        kv:langstr('See text page for comments on marks.', 'Se textsida för kommentarer till markeringar.'))"/>
  </func:function>

  <xsl:template match="/">
    <markup>
      <metadata>
        <title>
          <xsl:choose>
            <xsl:when test="normalize-space($identifier) != ''">
              <xsl:value-of select="$identifier"/>
            </xsl:when>
            <xsl:when test="normalize-space($report-type) != ''">
              <xsl:value-of select="$report-type"/>
            </xsl:when>
            <xsl:otherwise>
              <xsl:text>Kavelstrom report</xsl:text>
            </xsl:otherwise>
          </xsl:choose>
        </title>
      </metadata>
      <commands>
        <xsl:call-template name="resources"/>
        <xsl:call-template name="page-furniture"/>
        <xsl:if test="$logo">
          <xsl:call-template name="logo-check"/>
          <xsl:call-template name="logo-image">
            <xsl:with-param name="width" select="$logo/@width-on-text-page"/>
            <xsl:with-param name="height" select="$logo/@height-on-text-page"/>
            <xsl:with-param name="default-height" select="'24.578125'"/>
          </xsl:call-template>
        </xsl:if>
        <xsl:call-template name="title"/>
        <xsl:apply-templates select="/model/text-sheet"/>
        <xsl:apply-templates select="/model/legend"/>
        <xsl:apply-templates select="/model/marks-and-closeups"/>
        <xsl:apply-templates select="/model/view-page"/>
      </commands>
    </markup>
  </xsl:template>

  <!-- Fonts, checkbox symbols and font definitions. -->
  <xsl:template name="resources">
    <load-font-file source="bundled" file-name="LiberationSans-Bold.ttf"/>
    <load-font-file source="bundled" file-name="LiberationSerif-Bold.ttf"/>
    <load-font-file source="bundled" file-name="LiberationSerif-Regular.ttf"/>
    <load-image-file id="checkbox off" source="resources" file-name="checkbox_off.svg" type="image/svg+xml"/>
    <load-image-file id="checkbox on" source="resources" file-name="checkbox_on.svg" type="image/svg+xml"/>
    <define-font id="block header" family="Liberation Sans" size="12" weight="700"/>
    <define-font id="document header" family="Liberation Sans" size="22" weight="700"/>
    <define-font id="footer" family="Liberation Serif" size="9"/>
    <define-font id="large header" family="Liberation Sans" size="18" weight="700"/>
    <define-font id="regular text" family="Liberation Serif" size="11"/>
    <define-font id="row header" family="Liberation Serif" size="11" weight="700"/>
    <define-font id="view header" family="Liberation Sans" size="18" weight="700"/>
  </xsl:template>

  <!-- Page margins and, when there is anything to say, the footer. -->
  <xsl:template name="page-furniture">
    <xsl:variable name="footer-texts" select="/model/simple-data/footer-text"/>
    <on-every-page>
      <xsl:choose>
        <xsl:when test="$footer-texts or $identifier != '' or $page-numbers">
          <page-margins top="15mm" left="20mm" right="20mm" bottom="10mm"/>
          <box alignment="bottom left" trim-top-margin="true">
            <xsl:for-each select="$footer-texts">
              <paragraph font="footer" type-alignment="centered">
                <xsl:value-of select="."/>
              </paragraph>
            </xsl:for-each>
            <xsl:if test="$identifier != '' or $page-numbers">
              <vertical-margin size="1.5mm"/>
              <paragraph font="footer" type-alignment="centered">
                <xsl:value-of select="$identifier"/>
                <xsl:if test="$identifier != '' and $page-numbers">
                  <xsl:text>    </xsl:text>
                </xsl:if>
                <xsl:if test="$page-numbers">
                  <xsl:value-of select="kv:langstr('Page', 'Sida')"/>
                  <xsl:text> </xsl:text>
                  <page-number/>
                </xsl:if>
              </paragraph>
            </xsl:if>
          </box>
          <!-- Margins add up: the text area ends 10 mm above the footer. -->
          <page-margins bottom="10mm"/>
        </xsl:when>
        <xsl:otherwise>
          <page-margins top="15mm" left="20mm" right="20mm" bottom="15mm"/>
        </xsl:otherwise>
      </xsl:choose>
    </on-every-page>
  </xsl:template>

  <xsl:template name="logo-check">
    <xsl:variable name="placement" select="string($logo/@placement)"/>
    <xsl:if test="not($placement = 'align left' or $placement = 'align right' or $placement = 'centered'
                      or $placement = 'float left' or $placement = 'float right')">
      <error>
        <xsl:text>Illegal logo placement: </xsl:text>
        <xsl:value-of select="$placement"/>
      </error>
    </xsl:if>
    <load-image-file id="logo" file-name="{$logo/image-file/@file-name}"
                     source="{$logo/image-file/@source}" type="{$logo/image-file/@type}"/>
  </xsl:template>

  <xsl:template name="logo-image">
    <xsl:param name="width"/>
    <xsl:param name="height"/>
    <xsl:param name="default-height"/>
    <image image="logo" alignment="{$logo/@placement}" bottom-margin="24.363282pt" float-margin="24.363282pt">
      <xsl:attribute name="height">
        <xsl:choose>
          <xsl:when test="$height">
            <xsl:value-of select="$height"/>
          </xsl:when>
          <xsl:otherwise>
            <xsl:value-of select="$default-height"/>
          </xsl:otherwise>
        </xsl:choose>
      </xsl:attribute>
      <xsl:if test="$width">
        <xsl:attribute name="width">
          <xsl:value-of select="$width"/>
        </xsl:attribute>
      </xsl:if>
    </image>
  </xsl:template>

  <xsl:template name="title">
    <xsl:choose>
      <xsl:when test="$identifier != ''">
        <paragraph font="document header">
          <xsl:value-of select="$identifier"/>
        </paragraph>
        <xsl:if test="$report-type != ''">
          <blank-line-margin font="regular text"/>
          <paragraph font="regular text">
            <xsl:value-of select="$report-type"/>
          </paragraph>
        </xsl:if>
      </xsl:when>
      <xsl:when test="$report-type != ''">
        <paragraph font="document header">
          <xsl:value-of select="$report-type"/>
        </paragraph>
      </xsl:when>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="blank-lines">
    <blank-line-margin font="regular text"/>
    <blank-line-margin font="regular text"/>
  </xsl:template>

  <xsl:template name="section-start">
    <xsl:call-template name="blank-lines"/>
    <clear-floats/>
  </xsl:template>

  <!-- A heading kept with what follows it, a blank line below. -->
  <xsl:template name="large-header">
    <xsl:param name="text"/>
    <xsl:param name="margin" select="true()"/>
    <keep-with-next>
      <paragraph font="large header">
        <xsl:value-of select="$text"/>
      </paragraph>
      <xsl:if test="$margin">
        <blank-line-margin font="regular text"/>
      </xsl:if>
    </keep-with-next>
  </xsl:template>

  <!-- ==== Text sheet ==== -->

  <xsl:template match="text-sheet">
    <xsl:if test="basic-data/block">
      <xsl:call-template name="section-start"/>
      <xsl:apply-templates select="basic-data/block"/>
    </xsl:if>
    <xsl:apply-templates select="segment"/>
  </xsl:template>

  <xsl:template match="segment">
    <xsl:call-template name="section-start"/>
    <xsl:if test="header">
      <xsl:call-template name="large-header">
        <xsl:with-param name="text" select="header"/>
        <xsl:with-param name="margin" select="boolean(block)"/>
      </xsl:call-template>
    </xsl:if>
    <xsl:apply-templates select="block"/>
    <clear-keep-with-nexts/>
  </xsl:template>

  <xsl:template match="block">
    <xsl:if test="position() > 1">
      <blank-line-margin font="regular text"/>
    </xsl:if>
    <xsl:if test="header">
      <keep-with-next>
        <paragraph font="block header">
          <xsl:value-of select="header"/>
        </paragraph>
        <xsl:if test="row">
          <vertical-margin size="2.5mm"/>
        </xsl:if>
      </keep-with-next>
    </xsl:if>
    <xsl:if test="row">
      <table line-width="0.2mm">
        <xsl:apply-templates select="row"/>
      </table>
    </xsl:if>
    <clear-keep-with-nexts/>
  </xsl:template>

  <xsl:template match="row">
    <row>
      <cell top-padding="2.5mm" left-padding="2.5mm" right-padding="2.5mm" bottom-padding="2.5mm">
        <text-field font="row header">
          <xsl:value-of select="header"/>
        </text-field>
      </cell>
      <cell top-padding="2.5mm" left-padding="2.5mm" right-padding="2.5mm" bottom-padding="2.5mm"
            field-margin="2.5mm">
        <xsl:apply-templates select="field" mode="cell"/>
      </cell>
    </row>
  </xsl:template>

  <xsl:template match="field[@type = 'text']" mode="cell">
    <text-field font="regular text">
      <xsl:value-of select="."/>
    </text-field>
  </xsl:template>

  <!-- A checkbox that starts a run of checkboxes makes the run's group;
       the others are written by the run. -->
  <xsl:template match="field[@type = 'checkbox']" mode="cell">
    <xsl:if test="not(preceding-sibling::field[1][@type = 'checkbox'])">
      <checkbox-group font="regular text" symbol-width="9" symbol-height="9">
        <xsl:apply-templates select="." mode="run"/>
      </checkbox-group>
    </xsl:if>
  </xsl:template>

  <xsl:template match="field" mode="cell"/>

  <xsl:template match="field" mode="run">
    <checkbox>
      <xsl:attribute name="symbol-image">
        <xsl:choose>
          <xsl:when test="@selected = 'true'">checkbox on</xsl:when>
          <xsl:otherwise>checkbox off</xsl:otherwise>
        </xsl:choose>
      </xsl:attribute>
      <xsl:value-of select="."/>
    </checkbox>
    <xsl:apply-templates select="following-sibling::field[1][@type = 'checkbox']" mode="run"/>
  </xsl:template>

  <!-- ==== Text page: legend and comments ==== -->

  <xsl:template match="legend">
    <xsl:call-template name="section-start"/>
    <xsl:call-template name="large-header">
      <xsl:with-param name="text" select="kv:langstr('Remark codes', 'Anmärkningskoder')"/>
    </xsl:call-template>
    <xsl:call-template name="legend-list"/>
  </xsl:template>

  <xsl:template name="legend-list">
    <multi-column-list font="regular text">
      <xsl:for-each select="remark">
        <list-item>
          <xsl:value-of select="code"/>
          <xsl:text>. </xsl:text>
          <xsl:value-of select="description"/>
        </list-item>
      </xsl:for-each>
    </multi-column-list>
  </xsl:template>

  <xsl:template match="model/marks-and-closeups">
    <xsl:if test="@show-comments = 'true' and kv:commented-items(.)">
      <xsl:call-template name="section-start"/>
      <xsl:call-template name="large-header">
        <xsl:with-param name="text" select="kv:comments-heading(.)"/>
      </xsl:call-template>
      <xsl:call-template name="comments-table"/>
    </xsl:if>
  </xsl:template>

  <!-- One row per commented item; truncated: the first row only, its
       comment cell empty (a measure of the least room the table needs). -->
  <xsl:template name="comments-table">
    <xsl:param name="truncated" select="false()"/>
    <xsl:variable name="items" select="kv:commented-items(.)"/>
    <table line-width="0.2mm">
      <xsl:for-each select="$items[not($truncated) or position() = 1]">
        <row>
          <cell top-padding="2.5mm" left-padding="2.5mm" right-padding="2.5mm" bottom-padding="2.5mm">
            <text-field font="regular text">
              <xsl:value-of select="id"/>
            </text-field>
          </cell>
          <cell top-padding="2.5mm" left-padding="2.5mm" right-padding="2.5mm" bottom-padding="2.5mm"
                field-margin="2.5mm">
            <xsl:if test="not($truncated)">
              <xsl:for-each select="comment[. != ''] | removal-comment[. != '']">
                <text-field font="regular text">
                  <xsl:value-of select="."/>
                </text-field>
              </xsl:for-each>
            </xsl:if>
          </cell>
        </row>
      </xsl:for-each>
    </table>
  </xsl:template>

  <!-- ==== View pages ==== -->

  <xsl:template match="view-page">
    <page-break/>
    <xsl:if test="$logo">
      <xsl:call-template name="logo-image">
        <xsl:with-param name="width" select="$logo/@width-on-view-page"/>
        <xsl:with-param name="height" select="$logo/@height-on-view-page"/>
        <xsl:with-param name="default-height" select="'20.109375'"/>
      </xsl:call-template>
    </xsl:if>
    <xsl:call-template name="view-heading"/>
    <xsl:call-template name="blank-lines"/>
    <clear-floats/>
    <xsl:for-each select="legend">
      <xsl:call-template name="legend-list"/>
      <xsl:call-template name="blank-lines"/>
    </xsl:for-each>
    <squeeze>
      <draw>
        <view-image view-image="{@view-image}"/>
      </draw>
      <reserve-room-for>
        <xsl:apply-templates select="marks-and-closeups" mode="view-page">
          <xsl:with-param name="truncated" select="true()"/>
        </xsl:apply-templates>
      </reserve-room-for>
    </squeeze>
    <xsl:apply-templates select="marks-and-closeups" mode="view-page"/>
  </xsl:template>

  <xsl:template name="view-heading">
    <xsl:variable name="name" select="string(view/name)"/>
    <xsl:choose>
      <xsl:when test="closeup">
        <paragraph font="view header">
          <xsl:if test="$name != ''">
            <xsl:value-of select="$name"/>
            <xsl:text>: </xsl:text>
          </xsl:if>
          <xsl:value-of select="kv:langstr('Close-up', 'Närbild')"/>
          <xsl:text> </xsl:text>
          <xsl:value-of select="closeup/id"/>
        </paragraph>
        <xsl:if test="string(closeup/comment) != ''">
          <blank-line-margin font="regular text"/>
          <paragraph font="regular text">
            <xsl:value-of select="closeup/comment"/>
          </paragraph>
        </xsl:if>
      </xsl:when>
      <xsl:otherwise>
        <xsl:variable name="comment" select="string(view/comment)"/>
        <xsl:if test="$name != ''">
          <paragraph font="view header">
            <xsl:value-of select="$name"/>
          </paragraph>
        </xsl:if>
        <xsl:if test="$name != '' and $comment != ''">
          <blank-line-margin font="regular text"/>
        </xsl:if>
        <xsl:if test="$comment != ''">
          <paragraph font="regular text">
            <xsl:value-of select="$comment"/>
          </paragraph>
        </xsl:if>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template match="marks-and-closeups" mode="view-page">
    <xsl:param name="truncated" select="false()"/>
    <xsl:if test="kv:commented-items(.)">
      <xsl:call-template name="blank-lines"/>
      <xsl:choose>
        <xsl:when test="@show-comments = 'true'">
          <keep-with-next>
            <paragraph font="regular text">
              <xsl:text>* </xsl:text>
              <xsl:value-of select="kv:comments-heading(.)"/>
              <xsl:text>:</xsl:text>
            </paragraph>
            <vertical-margin size="2.5mm"/>
          </keep-with-next>
          <xsl:call-template name="comments-table">
            <xsl:with-param name="truncated" select="$truncated"/>
          </xsl:call-template>
        </xsl:when>
        <xsl:otherwise>
          <paragraph font="regular text">
            <xsl:text>* </xsl:text>
            <xsl:value-of select="kv:see-text-page(.)"/>
          </paragraph>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:if>
  </xsl:template>

</xsl:stylesheet>
